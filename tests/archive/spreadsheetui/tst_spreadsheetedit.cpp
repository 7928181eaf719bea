// The spreadsheet editor driven with keys and clicks: the edit mode's
// triggers, a refused formula that stays in the formula bar, the reference
// picked while a formula is typed (ranges, absolute with Ctrl, other
// sheets), the header selection, read-only mode blocking every change, the
// system clipboard as tab-separated text, the function catalogue, the bar
// layout in the settings, printing through the print service (the sheet's
// column widths and colours), truth values and errors typed and shown in
// German, merged cells drawn as one cell, the import's kinds of file and
// its reasons, the question before an import that keeps formulas as
// values, the sheet's last cell as the end of every move, and the export's
// reasons.
#include "support/MessageBoxes.h"
#include "support/PaintRecorder.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "archive/spreadsheet/SheetClipText.h"
#include "archive/spreadsheet/SheetModel.h"
#include "archive/spreadsheet/WorkbookFile.h"
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetEdit.h"
#include "archive/spreadsheetui/Global_SpreadSheetFormula.h"
#include "archive/spreadsheetui/Global_SpreadSheetPainter.h"
#include "archive/spreadsheetui/SpreadSheetBookView.h"
#include "archive/spreadsheetui/SpreadSheetExportBook.h"
#include "core/layout/Global_Caption.h"
#include "platform/forms/Forms.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QFontComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>
#include <algorithm>
#include <initializer_list>

namespace {

QPoint CellOf(const QString& name)
{
    int i = 0;
    while (i < name.size() && name[i].isLetter())
        ++i;
    return QPoint(Sheet::ColumnFromName(name.left(i)), name.mid(i).toInt() - 1);
}

// The region a widget paints while this lives.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintedRegion() override { m_widget->removeEventFilter(this); }
    QRegion Region;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            Region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QWidget* m_widget;
};

} // namespace

class TestSpreadSheetEdit : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<TGlobal_SpreadSheet_Form> module;
    TGlobal_SpreadSheetEdit_Form* editor = nullptr;
    TcxSpreadSheetBook* book = nullptr;
    // Answers every message box, so that an unexpected one fails a test
    // instead of blocking it.
    std::unique_ptr<KcTest::BoxAnswerer> boxes;

    Sheet::TWorkbook* Book() { return book->Book(); }
    QString Text(const QString& cell, int sheet = 0)
    {
        const QPoint p = CellOf(cell);
        return Book()->CellText(sheet, p.y(), p.x());
    }
    void Put(const QString& cell, const QString& text, int sheet = 0)
    {
        const QPoint p = CellOf(cell);
        Book()->SetCellText(sheet, p.y(), p.x(), text);
    }
    QString Active()
    {
        const auto s = book->Selection();
        return Sheet::CellName(s.Top, s.Left);
    }
    // What a change could touch: per sheet its caption, cells (text and
    // style), merges, hidden and sized rows and columns; the names.
    QString Snapshot()
    {
        QStringList out;
        for (int i = 0; i < Book()->SheetCount(); ++i) {
            const Sheet::TSheet& sh = Book()->Sheet(i);
            QList<quint64> keys = sh.Cells.keys();
            std::sort(keys.begin(), keys.end());
            out << sh.Caption;
            for (quint64 k : keys)
                out << QStringLiteral("%1:%2:%3").arg(k).arg(Book()->CellText(i, Sheet::TSheet::RowOf(k), Sheet::TSheet::ColOf(k))).arg(sh.Cells[k].Style);
            out << QString::number(sh.Merges.size()) << QString::number(sh.HiddenRows.size())
                << QString::number(sh.HiddenCols.size()) << QString::number(sh.ColWidths.size())
                << QString::number(sh.RowHeights.size());
        }
        out << QString::number(Book()->Names().size()) << QString::number(Book()->StyleCount());
        return out.join(QLatin1Char('|'));
    }
    QWidget* Focus()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w : editor->SpreadSheetView->Grid;
    }
    void Select(const QString& cell)
    {
        const QPoint p = CellOf(cell);
        editor->SpreadSheetView->SelectCells(p.x(), p.y(), p.x(), p.y());
        editor->SpreadSheetView->Grid->setFocus();
    }
    QWidget* Viewport() { return editor->SpreadSheetView->Grid->viewport(); }
    // Whether the grid's image has red pixels (text in red) in the cell.
    bool RedIn(const QImage& image, int row, int col)
    {
        QTableView* grid = editor->SpreadSheetView->Grid;
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        for (int x = cell.left(); x < cell.right(); ++x)
            for (int y = cell.top(); y < cell.bottom(); ++y) {
                const QColor c = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
                if (c.red() > 200 && c.green() < 100 && c.blue() < 100)
                    return true;
            }
        return false;
    }
    QPoint Center(const QString& cell)
    {
        const QPoint p = CellOf(cell);
        return editor->SpreadSheetView->CellCenter(p.x(), p.y());
    }

    // The export service of the test, wired to the module as the program's
    // registration wires it.
    void WireExport(TGlobal_Export_Form& service)
    {
        Global_Export_Form = &service;
        service.ReplaceFormulaAndExport = [this](TExportBook* iBook, const QStringList& iFormula, const QString& iFile) {
            module->ReplaceFormulaAndExport(dynamic_cast<TSpreadSheetExportBook*>(iBook)->Book, iFormula, iFile);
        };
    }

    // Answers the next file dialog with the file, typed as a user would.
    void AnswerFileDialog(const QString& file)
    {
        QTimer::singleShot(0, this, [this, file] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
            QMetaObject::invokeMethod(d, "accept");
        });
    }

    // Runs a script of steps: "select B2", "type 5", "key Enter", "click D4",
    // "drag A1 A9", "tab 1", "shift" / "ctrl" before a click or a drag.
    void Run(const QStringList& steps)
    {
        Qt::KeyboardModifiers mods;
        for (const QString& step : steps) {
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            const QString arg = step.section(QLatin1Char(' '), 1, 1);
            const QString arg2 = step.section(QLatin1Char(' '), 2, 2);
            if (verb == QLatin1String("select"))
                Select(arg);
            else if (verb == QLatin1String("type")) {
                // Key by key: the first one may move the focus to the bar.
                for (const QChar c : step.mid(5))
                    QTest::keyClicks(Focus(), QString(c));
            }
            else if (verb == QLatin1String("key")) {
                static const QHash<QString, Qt::Key> keys = {{QStringLiteral("Enter"), Qt::Key_Return},
                                                             {QStringLiteral("Escape"), Qt::Key_Escape},
                                                             {QStringLiteral("Tab"), Qt::Key_Tab},
                                                             {QStringLiteral("F2"), Qt::Key_F2},
                                                             {QStringLiteral("Backspace"), Qt::Key_Backspace},
                                                             {QStringLiteral("Delete"), Qt::Key_Delete}};
                QTest::keyClick(Focus(), keys.value(arg));
            } else if (verb == QLatin1String("ctrl"))
                mods = Qt::ControlModifier;
            else if (verb == QLatin1String("shift"))
                mods = Qt::ShiftModifier;
            else if (verb == QLatin1String("click")) {
                QTest::mouseClick(Viewport(), Qt::LeftButton, mods, Center(arg));
                mods = {};
            } else if (verb == QLatin1String("drag")) {
                QTest::mousePress(Viewport(), Qt::LeftButton, mods, Center(arg));
                QTest::mouseEvent(QTest::MouseMove, Viewport(), Qt::NoButton, mods, Center(arg2));
                QTest::mouseRelease(Viewport(), Qt::LeftButton, mods, Center(arg2));
                mods = {};
            } else if (verb == QLatin1String("tab")) {
                QTabBar* tabs = editor->SpreadSheetView->Tabs;
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(arg.toInt()).center());
            } else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private slots:
    void init()
    {
        TestBase::init();
        boxes = std::make_unique<KcTest::BoxAnswerer>();
        module = std::make_unique<TGlobal_SpreadSheet_Form>();
        Global_SpreadSheet_Form = module.get();
        module->InitFormula();
        editor = new TGlobal_SpreadSheetEdit_Form;
        Global_SpreadSheetEdit_Form = editor;
        book = editor->SpreadSheetBook;
        editor->resize(1000, 700);
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        book->SetAutoRecalc(true);
        editor->InitParams();
    }

    void cleanup()
    {
        delete editor;
        editor = nullptr;
        boxes.reset();
        module.reset();
    }

    void triggers_data()
    {
        QTest::addColumn<QString>("preset"); // B2's text before
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("b2");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("bar");
        QTest::newRow("typing starts, Enter commits and moves down")
            << "" << QStringList{"select B2", "type 5", "key Enter"} << "5" << "B3" << false << "";
        QTest::newRow("Tab commits and moves right")
            << "" << QStringList{"select B2", "type 7", "key Tab"} << "7" << "C2" << false << "";
        QTest::newRow("typing replaces the text")
            << "12" << QStringList{"select B2", "type 9"} << "12" << "B2" << true << "9";
        QTest::newRow("F2 edits the text")
            << "12" << QStringList{"select B2", "key F2", "type 3", "key Enter"} << "123" << "B3" << false << "";
        QTest::newRow("Escape restores")
            << "12" << QStringList{"select B2", "key F2", "type 99", "key Escape"} << "12" << "B2" << false << "12";
        QTest::newRow("a click elsewhere commits a text without =")
            << "12" << QStringList{"select B2", "key F2", "type 3", "click D4"} << "123" << "D4" << false << "";
        QTest::newRow("Enter on the workbook moves down")
            << "12" << QStringList{"select B2", "key Enter"} << "12" << "B3" << false << "";
        QTest::newRow("Delete clears the selection")
            << "12" << QStringList{"select B2", "key Delete"} << "" << "B2" << false << "";
        QTest::newRow("a formula is committed")
            << "" << QStringList{"select B2", "type =2*3", "key Enter", "select B2"} << "=2*3" << "B2" << false << "=2*3";
        QTest::newRow("a date shows as a date")
            << "14.12.2026" << QStringList{"select B2"} << "14.12.2026" << "B2" << false << "14.12.2026";
        QTest::newRow("a date edited stays a date")
            << "14.12.2026" << QStringList{"select B2", "key F2", "key Backspace", "type 7", "key Enter", "select B2"}
            << "14.12.2027" << "B2" << false << "14.12.2027";
        QTest::newRow("a date with its time edited stays one")
            << "14.12.2026 13:45" << QStringList{"select B2", "key F2", "key Backspace", "type 9", "key Enter", "select B2"}
            << "14.12.2026 13:45:09" << "B2" << false << "14.12.2026 13:45:09";
        QTest::newRow("a time edited stays a time")
            << "12:30" << QStringList{"select B2", "key F2", "key Backspace", "type 9", "key Enter", "select B2"}
            << "12:30:09" << "B2" << false << "12:30:09";
    }

    void triggers()
    {
        QFETCH(QString, preset);
        QFETCH(QStringList, steps);
        QFETCH(QString, b2);
        QFETCH(QString, active);
        QFETCH(bool, editing);
        QFETCH(QString, bar);
        if (!preset.isEmpty())
            Put(QStringLiteral("B2"), preset);
        Run(steps);
        QCOMPARE(Text(QStringLiteral("B2")), b2);
        QCOMPARE(Active(), active);
        QCOMPARE(editor->iIsEditing, editing);
        QCOMPARE(editor->ImageOK->isVisible(), editing);
        QCOMPARE(editor->ImageNoEdit->isVisible(), !editing);
        if (!editing)
            QCOMPARE(editor->EditValue->text(), Text(active));
        if (!bar.isEmpty())
            QCOMPARE(editor->EditValue->text(), bar);
        // Every value here is a number (a date one with a date format).
        if (!b2.isEmpty())
            QVERIFY(Book()->Value(0, 1, 1).IsNumber());
        QCOMPARE(boxes->Texts, QStringList());
    }

    void refusedFormula_data()
    {
        QTest::addColumn<QString>("commit"); // "Enter", "Tab", "OK"
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Tab") << "Tab";
        QTest::newRow("OK button") << "OK";
    }

    void refusedFormula()
    {
        QFETCH(QString, commit);
        Put(QStringLiteral("B2"), QStringLiteral("4"));
        const int steps = Book()->UndoStack()->count();
        Run({"select B2", "key F2"});
        editor->EditValue->selectAll();
        Run({"type =1+*2"});
        if (commit == QLatin1String("OK"))
            editor->ImageOK->click();
        else
            Run({QStringLiteral("key ") + commit});
        // The text stays in the bar, still in edit mode; the cell keeps its
        // value; the message says why.
        QVERIFY(editor->iIsEditing);
        QCOMPARE(editor->EditValue->text(), QStringLiteral("=1+*2"));
        QCOMPARE(Text(QStringLiteral("B2")), QStringLiteral("4"));
        QCOMPARE(Active(), QStringLiteral("B2"));
        QCOMPARE(Book()->UndoStack()->count(), steps);
        QCOMPARE(boxes->Texts.size(), 1);
        QVERIFY(boxes->Texts[0].contains(QStringLiteral("nicht übernommen")));
        QVERIFY(boxes->Texts[0].contains(QStringLiteral("Formel")));
        // Corrected, it is committed.
        editor->EditValue->setText(QStringLiteral("=1+2"));
        QTest::keyClick(editor->EditValue, Qt::Key_Return);
        QVERIFY(!editor->iIsEditing);
        QCOMPARE(Text(QStringLiteral("B2")), QStringLiteral("=1+2"));
        QCOMPARE(Book()->Value(0, 1, 1).Number, 3.0);
    }

    void references_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("committed"); // the edited cell's text after Enter
        QTest::newRow("drag a range")
            << QStringList{"select A10", "type =SUM(", "drag A1 A9"} << "=SUM(A1:A9" << "=SUM(A1:A9)";
        QTest::newRow("drag with Ctrl: absolute")
            << QStringList{"select A10", "type =SUM(", "ctrl", "drag A1 A9"} << "=SUM($A$1:$A$9" << "=SUM($A$1:$A$9)";
        QTest::newRow("click a cell")
            << QStringList{"select C1", "type =A1+", "click B3"} << "=A1+B3" << "=A1+B3";
        QTest::newRow("click on another sheet")
            << QStringList{"select C1", "type =A1+", "tab 1", "click B3"} << "=A1+Tabelle2!B3" << "=A1+Tabelle2!B3";
        QTest::newRow("Ctrl-click on another sheet")
            << QStringList{"select C1", "type =A1+", "tab 1", "ctrl", "click B3"} << "=A1+Tabelle2!$B$3"
            << "=A1+Tabelle2!$B$3";
        QTest::newRow("a second click replaces nothing typed after")
            << QStringList{"select C1", "type =", "click A1", "type +", "click A2"} << "=A1+A2" << "=A1+A2";
    }

    void references()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, bar);
        QFETCH(QString, committed);
        Book()->AddSheet(QStringLiteral("Tabelle2"));
        editor->SpreadSheetView->ShowBook();
        Run(steps);
        const QPoint edited = editor->iEditCell;
        QVERIFY(editor->iIsEditing);
        QCOMPARE(editor->EditValue->text(), bar);
        QCOMPARE(editor->EditValue->cursorPosition(), bar.size());
        QCOMPARE(editor->EditValue->hasFocus(), true);
        // The edited cell stays the selected one of its sheet.
        QCOMPARE(editor->iEditSheet, 0);
        book->SetActivePage(0);
        QCOMPARE(Active(), Sheet::CellName(edited.y(), edited.x()));
        book->SetActivePage(editor->SpreadSheetView->Tabs->currentIndex());
        // Enter commits on the edited sheet and makes it active again.
        Run({"key Enter"});
        QVERIFY(!editor->iIsEditing);
        QCOMPARE(book->ActivePage(), 0);
        QCOMPARE(editor->SpreadSheetView->Tabs->currentIndex(), 0);
        QCOMPARE(Book()->CellText(0, edited.y(), edited.x()), committed);
        QCOMPARE(boxes->Texts, QStringList());
    }

    void headers_data()
    {
        QTest::addColumn<QString>("action"); // "corner", "cols B E", "rows 3 7"
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bottom"); // -1: to the end
        QTest::newRow("corner selects all") << "corner" << 0 << 0 << -1 << -1;
        QTest::newRow("Shift-click column E from B") << "cols B E" << 1 << 0 << 4 << -1;
        QTest::newRow("drag rows 3 to 7") << "rows 3 7" << 0 << 2 << -1 << 6;
    }

    void headers()
    {
        QFETCH(QString, action);
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, right);
        QFETCH(int, bottom);
        QTableView* grid = editor->SpreadSheetView->Grid;
        // The header painter draws both headers, and selecting through them works.
        QVERIFY(qobject_cast<TGlobalSpreadSheetPainter*>(grid->horizontalHeader()));
        QVERIFY(qobject_cast<TGlobalSpreadSheetPainter*>(grid->verticalHeader()));
        QWidget* horz = grid->horizontalHeader()->viewport();
        QWidget* vert = grid->verticalHeader()->viewport();
        auto colAt = [grid](int col) {
            return QPoint(grid->horizontalHeader()->sectionViewportPosition(col) + grid->columnWidth(col) / 2, 5);
        };
        auto rowAt = [grid](int row) {
            return QPoint(5, grid->verticalHeader()->sectionViewportPosition(row) + grid->rowHeight(row) / 2);
        };
        if (action == QLatin1String("corner")) {
            QVERIFY(editor->SpreadSheetView->CornerButton);
            QTest::mouseClick(editor->SpreadSheetView->CornerButton, Qt::LeftButton);
        } else if (action.startsWith(QLatin1String("cols"))) {
            QTest::mouseClick(horz, Qt::LeftButton, {}, colAt(1));
            QTest::mouseClick(horz, Qt::LeftButton, Qt::ShiftModifier, colAt(4));
        } else {
            QTest::mousePress(vert, Qt::LeftButton, {}, rowAt(2));
            QTest::mouseMove(vert, rowAt(4));
            QTest::mouseMove(vert, rowAt(6));
            QTest::mouseRelease(vert, Qt::LeftButton, {}, rowAt(6));
        }
        const auto s = book->Selection();
        QCOMPARE(s.Left, left);
        QCOMPARE(s.Top, top);
        if (right >= 0)
            QCOMPARE(s.Right, right);
        else
            QVERIFY(s.Right >= book->VisibleRight);
        if (bottom >= 0)
            QCOMPARE(s.Bottom, bottom);
        else
            QVERIFY(s.Bottom >= book->VisibleBottom);
        QVERIFY(!editor->EditCellRect->text().isEmpty());
    }

    void draggedSizesAreKept_data()
    {
        QTest::addColumn<bool>("cols");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("column C") << true << false;
        QTest::newRow("row 3") << false << false;
        QTest::newRow("column C, read only") << true << true;
    }

    // A border dragged in a header sizes the column or row in the workbook,
    // so that it is saved; one step to undo; a workbook only read keeps its sizes.
    void draggedSizesAreKept()
    {
        QFETCH(bool, cols);
        QFETCH(bool, readOnly);
        Put(QStringLiteral("C3"), QStringLiteral("x"));
        Book()->UndoStack()->clear();
        editor->SpreadSheetView->ShowBook();
        if (readOnly)
            editor->SetReadOnly();
        QHeaderView* header = cols ? editor->SpreadSheetView->Grid->horizontalHeader()
                                   : editor->SpreadSheetView->Grid->verticalHeader();
        const int before = header->sectionSize(2);
        const auto stored = [&] {
            TcxSpreadSheetBook copy;
            copy.LoadFromStream(book->SaveToStream());
            return cols ? copy.Book()->ColWidth(0, 2) : copy.Book()->RowHeight(0, 2);
        };
        const double initial = stored();
        const int edge = header->sectionViewportPosition(2) + before - 1;
        auto at = [cols](int pos) { return cols ? QPoint(pos, 5) : QPoint(5, pos); };
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, at(edge));
        QTest::mouseMove(header->viewport(), at(edge + 20));
        QTest::mouseMove(header->viewport(), at(edge + 42));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, at(edge + 42));
        if (readOnly) {
            QCOMPARE(header->sectionSize(2), before);
            QCOMPARE(Book()->UndoStack()->index(), 0);
            QCOMPARE(Book()->Sheet(0).ColWidths.size(), 0);
            return;
        }
        QCOMPARE(header->sectionSize(2), before + 42);
        const double expected = cols ? std::round((before + 42 - 5) / 7.0 * 100) / 100
                                     : std::round((before + 42) * 72.0 / 96.0 * 100) / 100;
        QCOMPARE(cols ? Book()->ColWidth(0, 2) : Book()->RowHeight(0, 2), expected);
        QVERIFY(std::abs(stored() - expected) < 0.02);
        QCOMPARE(Book()->UndoStack()->index(), 1);
        Book()->UndoStack()->undo();
        QCOMPARE(header->sectionSize(2), before);
        QCOMPARE(stored(), initial);
    }

    void readOnly_data()
    {
        QTest::addColumn<QString>("what"); // an entry's name, or "key ..." / "type ..."
        for (const char* entry :
             {"MenuImport", "MenuCustomLock", "MenuCustomUnlock", "MenuCut", "MenuPaste", "MenuUndo", "MenuRedo", "MenuClear",
              "MenuReplace", "MenuNames", "MenuFillDown", "MenuFillRight", "MenuEditCell", "MenuInsertCell",
              "MenuDeleteCell", "MenuInsertRow", "MenuDeleteRow", "MenuInsertCol", "MenuDeleteCol", "MenuAddTable",
              "MenuEditTable", "MenuDeleteTable", "MenuTableMoveLeft", "MenuTableMoveRight", "MenuFormatDialog",
              "MenuMerge", "MenuSplit", "MenuShowCell", "MenuHideCell", "MenuShowRow", "MenuHideRow", "MenuRowSize",
              "MenuDefaultRowSize", "MenuShowCol", "MenuHideCol", "MenuColSize", "MenuDefaultColSize", "MenuBorderNone",
              "MenuBorderRect", "MenuBorderAll", "MenuFont", "MenuBold", "MenuUnderline", "MenuItalic", "MenuLeft",
              "MenuCenter", "MenuRight", "MenuSortAscending", "MenuSortDescending", "MenuShowGrid", "MenuAutoRecalc"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
        for (const char* keys : {"type 5", "key F2", "key Delete"})
            QTest::newRow(keys) << QString::fromLatin1(keys);
        QTest::newRow("Ctrl+V") << "ctrl+V";
        QTest::newRow("Ctrl+X") << "ctrl+X";
        QTest::newRow("Ctrl+Z") << "ctrl+Z";
        QTest::newRow("font size box") << "fontsize";
    }

    void readOnly()
    {
        QFETCH(QString, what);
        Put(QStringLiteral("A1"), QStringLiteral("2"));
        Put(QStringLiteral("A2"), QStringLiteral("1"));
        Put(QStringLiteral("B1"), QStringLiteral("=A1*2"));
        Book()->AddSheet(QStringLiteral("Tabelle2"));
        Book()->UndoStack()->clear();
        // One step to undo, so that Ctrl+Z would change something.
        Put(QStringLiteral("C1"), QStringLiteral("x"));
        editor->SpreadSheetView->ShowBook();
        book->SetActivePage(1);
        editor->SpreadSheetView->SetActivePage(0);
        editor->SpreadSheetView->SelectCells(0, 0, 1, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("p\tq\n"));
        const QString before = Snapshot();
        const int steps = Book()->UndoStack()->index();
        const bool grid = book->ShowGrid, recalc = book->AutoRecalc();
        editor->SetReadOnly();
        QVERIFY(!editor->PanelEdit->isVisible());
        QVERIFY(!editor->dxBarStart->isVisible());
        editor->SpreadSheetView->Grid->setFocus();
        if (what.startsWith(QLatin1String("Menu"))) {
            QAction* entry = editor->Entry(what);
            QVERIFY(entry);
            entry->trigger();
        } else if (what.startsWith(QLatin1String("ctrl+"))) {
            QTest::keyClick(editor->SpreadSheetView->Grid, what.at(5).toLatin1() + ('a' - 'A'), Qt::ControlModifier);
        } else if (what == QLatin1String("fontsize")) {
            editor->MenuFontSize->setEditText(QStringLiteral("20"));
            QTest::keyClick(editor->MenuFontSize->lineEdit(), Qt::Key_Return);
        } else
            Run({what});
        QVERIFY(!editor->iIsEditing);
        QCOMPARE(Book()->UndoStack()->index(), steps);
        QCOMPARE(Book()->SheetCount(), 2);
        QCOMPARE(book->ShowGrid, grid);
        QCOMPARE(book->AutoRecalc(), recalc);
        QCOMPARE(Snapshot(), before);
        QCOMPARE(boxes->Texts, QStringList());
    }

    void readOnlyKeepsPrintAndExport()
    {
        editor->SetReadOnly();
        for (const char* n : {"MenuPrint", "MenuExport", "MenuRecalc", "MenuCopy"})
            QVERIFY2(editor->Entry(QString::fromLatin1(n))->isVisible(), n);
        QVERIFY(editor->dxRibbon->isTabVisible(editor->dxRibbon->indexOf(editor->dxRibbonTabSystem)));
        QVERIFY(!editor->dxRibbon->isTabVisible(editor->dxRibbon->indexOf(editor->dxRibbonTabEdit)));
        QVERIFY(!editor->PopupSpreadSheet);
    }

    void systemClipboard()
    {
        Put(QStringLiteral("A1"), QStringLiteral("1"));
        Put(QStringLiteral("B1"), QStringLiteral("a\tb"));
        Put(QStringLiteral("A2"), QStringLiteral("=A1+2"));
        Put(QStringLiteral("B2"), QStringLiteral("x"));
        QTableView* grid = editor->SpreadSheetView->Grid;
        editor->SpreadSheetView->SelectCells(0, 0, 1, 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\t\"a\tb\"\n3\tx\n"));
        // Our own cells paste as cells (the formula moves with them).
        Select(QStringLiteral("D1"));
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Text(QStringLiteral("D2")), QStringLiteral("=D1+2"));
        // Another program's text pastes as typed; a broken formula as text.
        QGuiApplication::clipboard()->setText(QStringLiteral("7\t\"two\nlines\"\r\n=2*3\t=1+\r\n"));
        Select(QStringLiteral("F1"));
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Book()->Value(0, 0, 5).Number, 7.0);
        QCOMPARE(Text(QStringLiteral("G1")), QStringLiteral("two\nlines"));
        QCOMPARE(Book()->Value(0, 1, 5).Number, 6.0);
        QCOMPARE(Text(QStringLiteral("G2")), QStringLiteral("=1+"));
        QVERIFY(!Book()->Cell(0, 1, 6)->Formula);
        // One step undoes the paste; Ctrl+Y brings it back.
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Text(QStringLiteral("F1")), QString());
        QCOMPARE(Text(QStringLiteral("D2")), QStringLiteral("=D1+2"));
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Text(QStringLiteral("F2")), QStringLiteral("=2*3"));
        // Cut puts the text there too.
        Select(QStringLiteral("B2"));
        QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("x\n"));
    }

    void fontBoxes_data()
    {
        QTest::addColumn<bool>("sizeBox");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        QTest::newRow("size") << true << "14" << "Arial" << 14.0;
        QTest::newRow("size takes digits only") << true << "1x6" << "Arial" << 16.0;
        QTest::newRow("name") << false << "Courier New" << "Courier New" << 10.0;
    }

    void fontBoxes()
    {
        QFETCH(bool, sizeBox);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(double, size);
        editor->dxRibbon->setCurrentWidget(editor->dxRibbonTabFormat);
        editor->SpreadSheetView->SelectCells(0, 0, 1, 0);
        QComboBox* box = sizeBox ? static_cast<QComboBox*>(editor->MenuFontSize) : editor->MenuFontName;
        // The box shows the selection's value between blanks.
        QCOMPARE(box->currentText(), sizeBox ? QStringLiteral(" 10 ") : QStringLiteral(" Arial "));
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), typed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        for (int col : {0, 1}) {
            QCOMPARE(Book()->CellStyle(0, 0, col).FontName, name);
            QCOMPARE(Book()->CellStyle(0, 0, col).FontSize, size);
        }
        QCOMPARE(box->currentText().trimmed(), sizeBox ? QString::number(size) : name);
        QVERIFY(editor->SpreadSheetView->Grid->hasFocus());
    }

    void catalogueOpensOnce()
    {
        Run({"select A1", "key F2"});
        QVERIFY(editor->ImageFunction->isVisible());
        editor->ImageFunction->click();
        editor->ImageFunction->click();
        QCOMPARE(editor->findChildren<TGlobal_SpreadSheetFormula_Form*>().size(), 1);
        // Leaving edit mode closes it.
        Run({"key Escape"});
        QTRY_VERIFY(editor->findChildren<TGlobal_SpreadSheetFormula_Form*>().isEmpty()
                    || !editor->findChild<TGlobal_SpreadSheetFormula_Form*>()->isVisible());
    }

    void editingDisablesTheBars()
    {
        Run({"select A1", "type 1"});
        QVERIFY(!editor->Entry(QStringLiteral("MenuPaste"))->isEnabled());
        QVERIFY(!editor->MenuFontName->isEnabled());
        Run({"key Escape"});
        QVERIFY(editor->Entry(QStringLiteral("MenuPaste"))->isEnabled());
        QVERIFY(editor->MenuFontName->isEnabled());
    }

    void barLayoutStored()
    {
        editor->dxRibbon->setCurrentWidget(editor->dxRibbonTabFormat);
        editor->Splitter->setSizes({80, 500});
        editor->SaveRegistry();
        TGlobal_SpreadSheetEdit_Form second;
        second.resize(1000, 700);
        second.show();
        QCOMPARE(second.dxRibbon->currentWidget(), second.dxRibbonTabFormat);
        QCOMPARE(second.Splitter->sizes().value(0), 80);
        // A read-only editor stores nothing.
        second.dxRibbon->setCurrentWidget(second.dxRibbonTabData);
        second.SetReadOnly();
        second.SaveRegistry();
        TGlobal_SpreadSheetEdit_Form third;
        QCOMPARE(third.dxRibbon->currentWidget(), third.dxRibbonTabFormat);
    }

    void printsTheActiveSheet()
    {
        TGlobal_Print_Form print;
        Global_Print_Form = &print;
        Book()->AddSheet(QStringLiteral("Kosten"));
        editor->SpreadSheetView->ShowBook();
        editor->SpreadSheetView->SetActivePage(1);
        bool previewed = false;
        KcTest::OnNextModal([&](QWidget*) { previewed = true; });
        editor->Entry(QStringLiteral("MenuPrint"))->trigger();
        QVERIFY(previewed);
        QCOMPARE(print.cpSpreadSheetBook->PrinterPage.LeftTitle.value(0), QStringLiteral("Kosten"));
        QCOMPARE(print.cpSpreadSheetBook->Component(), editor->SpreadSheetView->Grid);
        QCOMPARE(print.cpSpreadSheetBook->PrinterPage.Orientation, 1);
        Global_Print_Form = nullptr;
    }

    // A small budget prints on one page: the cells in use, not the empty
    // grid around them.
    void printsTheCellsInUse()
    {
        TGlobal_Print_Form print;
        Global_Print_Form = &print;
        Put("A1", "Miete");
        Put("B1", "1200");
        Put("B3", "=SUM(B1:B2)");
        editor->SpreadSheetView->ShowBook();
        print.cpSpreadSheetBook->SetComponent(editor->SpreadSheetView->Grid);
        QImage paper(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()).fullRectPixels(96).size(),
                     QImage::Format_RGB32);
        QPainter painter(&paper);
        const int pages = print.ComponentPrinter->RenderPages(print.cpSpreadSheetBook, &painter, QRectF(paper.rect()), 96,
                                                              [] {});
        painter.end();
        QCOMPARE(pages, 1);
        Global_Print_Form = nullptr;
    }

    // Every column holding a value prints, also when a merged range at the
    // foot of the table is narrower than the table: an .ods of LibreOffice
    // (a heading merged over A to C under values out to E) and a typed
    // sheet with values out to H and a merged A10:C10 below them. The page
    // shows the column headers of the used range and no more.
    void printsEveryColumnInUse_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("last");
        QTest::newRow("ods of LibreOffice") << QStringLiteral("kalkulation.ods") << QStringLiteral("E");
        QTest::newRow("typed, merged at the foot") << QString() << QStringLiteral("H");
    }

    void printsEveryColumnInUse()
    {
        QFETCH(QString, file);
        QFETCH(QString, last);
        TGlobal_Print_Form print;
        Global_Print_Form = &print;
        if (!file.isEmpty()) {
            QVERIFY(book->LoadFromFile(qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/tests/archive/spreadsheet/data/")
                                       + file));
            book->SetProtected(true);
            editor->InitParams();
        } else {
            for (int row = 1; row <= 9; ++row)
                for (char col = 'A'; col <= 'H'; ++col)
                    Put(QLatin1Char(col) + QString::number(row), QString::number(row * 10 + col - 'A'));
            Put("A10", "Summe");
            editor->SpreadSheetView->SelectCells(0, 9, 2, 9);
            editor->Entry(QStringLiteral("MenuMerge"))->trigger();
        }
        editor->SpreadSheetView->ShowBook();
        QVERIFY(!Book()->Sheet(0).Merges.isEmpty());
        KcTest::TextRecorder paper;
        KcTest::OnNextModal([&](QWidget*) {
            QPainter painter(&paper);
            const QRect page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()).fullRectPixels(300);
            print.ComponentPrinter->RenderPages(print.cpSpreadSheetBook, &painter, QRectF(page), 300, [] {});
        });
        editor->Entry(QStringLiteral("MenuPrint"))->trigger();
        Global_Print_Form = nullptr;
        QString printed;
        for (char col = 'A'; col <= 'Z'; ++col)
            if (paper.Count(QString(QLatin1Char(col))) > 0)
                printed += QLatin1Char(col);
        QCOMPARE(printed, QStringLiteral("ABCDEFGH").left(last[0].unicode() - 'A' + 1));
    }

    // Typed WAHR and FALSCH are truth values; they and the errors show in
    // German in the middle of their cells (a number right, a text left),
    // and the formula bar shows what typed back gives the same cell.
    void truthValuesAndErrorsAsTyped()
    {
        Run({"select A1", "type WAHR", "key Enter", "type falsch", "key Enter", "type =1/0", "key Enter",
             "type =A1+\"x\"", "key Enter", "type =ISNA(#N/A)", "key Enter", "type Text", "key Enter", "type 12",
             "key Enter"});
        QCOMPARE(Book()->Value(0, 0, 0), Sheet::TValue::FromBool(true));
        QCOMPARE(Book()->Value(0, 1, 0), Sheet::TValue::FromBool(false));
        QTableView* grid = editor->SpreadSheetView->Grid;
        QApplication::processEvents();
        KcTest::TextRecorder paper;
        grid->viewport()->render(&paper);
        const QList<QPair<QString, Qt::Alignment>> shown{{"WAHR", Qt::AlignHCenter},   {"FALSCH", Qt::AlignHCenter},
                                                         {"#DIV/0!", Qt::AlignHCenter}, {"#WERT!", Qt::AlignHCenter},
                                                         {"WAHR", Qt::AlignHCenter},   {"Text", Qt::AlignLeft},
                                                         {"12", Qt::AlignRight}};
        QCOMPARE(paper.Count(QStringLiteral("WAHR")), 2);
        for (int row = 0; row < shown.size(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            QCOMPARE(index.data().toString(), shown[row].first);
            // Where the grid drew the text in the cell.
            const QRect cell = grid->visualRect(index);
            const QFontMetricsF metrics(qvariant_cast<QFont>(index.data(Qt::FontRole)));
            const double width = metrics.horizontalAdvance(shown[row].first);
            QPointF at;
            for (int i = 0; i < paper.Texts.size(); ++i)
                if (paper.Texts[i] == shown[row].first && cell.contains(paper.Points[i].toPoint()))
                    at = paper.Points[i];
            QVERIFY2(!at.isNull(), qPrintable(shown[row].first));
            const double middle = at.x() + width / 2 - cell.center().x();
            if (shown[row].second == Qt::AlignHCenter)
                QVERIFY2(qAbs(middle) <= 2, qPrintable(QStringLiteral("%1: %2").arg(shown[row].first).arg(middle)));
            else
                QVERIFY2(shown[row].second == Qt::AlignLeft ? middle < -5 : middle > 5, qPrintable(shown[row].first));
        }
        Run({"select A1"});
        QCOMPARE(editor->EditValue->text(), QStringLiteral("WAHR"));
        Run({"select A2"});
        QCOMPARE(editor->EditValue->text(), QStringLiteral("FALSCH"));
    }

    // The print (and so its preview) shows the sheet as the grid does: its
    // columns as wide as the sheet has them (LibreOffice's widths of the
    // .ods: amounts and dates fit) and a negative amount in the red of its
    // number format; a positive one stays black.
    void printsTheSheetsWidthsAndColours()
    {
        TGlobal_Print_Form print;
        Global_Print_Form = &print;
        QVERIFY(book->LoadFromFile(qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/tests/archive/spreadsheet/data/kalkulation.ods")));
        book->SetProtected(true);
        editor->InitParams();
        editor->SpreadSheetView->ShowBook();
        QTableView* grid = editor->SpreadSheetView->Grid;
        KcTest::TextRecorder paper;
        const QRect page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()).fullRectPixels(300);
        QImage image(page.size(), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(300 / 0.0254));
        image.setDotsPerMeterY(qRound(300 / 0.0254));
        image.fill(Qt::white);
        KcTest::OnNextModal([&](QWidget*) {
            for (QPaintDevice* device : std::initializer_list<QPaintDevice*>{&paper, &image}) {
                QPainter painter(device);
                print.ComponentPrinter->RenderPages(print.cpSpreadSheetBook, &painter, QRectF(page), 300, [] {});
            }
        });
        editor->Entry(QStringLiteral("MenuPrint"))->trigger();
        Global_Print_Form = nullptr;
        // The printed cell of a text: the smallest frame drawn around it.
        const auto cellOf = [&](const char* text) {
            const QPointF at = paper.PointOf(QString::fromUtf8(text));
            QRectF found;
            for (const QRectF& r : paper.Rects)
                if (r.contains(at) && (found.isNull() || r.width() * r.height() < found.width() * found.height()))
                    found = r;
            return found;
        };
        const QRectF rent = cellOf("Miete");
        QVERIFY(!rent.isNull());
        // The cells of the row of "Miete", left to right: the sheet's widths
        // at 300 dots an inch (the grid's pixels are 96 an inch).
        QList<QRectF> row;
        for (const QRectF& r : paper.Rects)
            if (qAbs(r.top() - rent.top()) < 0.5 && qAbs(r.height() - rent.height()) < 0.5)
                row << r;
        std::sort(row.begin(), row.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        QCOMPARE(row.size(), 5);
        for (int col = 0; col < row.size(); ++col)
            QVERIFY2(qAbs(row[col].width() - grid->columnWidth(col) * 300.0 / 96.0) < 1,
                     qPrintable(QStringLiteral("%1: %2 for %3").arg(col).arg(row[col].width()).arg(grid->columnWidth(col))));
        // The pixels of a cell's text: red ones, or inked ones of any colour.
        const auto pixels = [&](const char* text, bool red) {
            const QRect cell = cellOf(text).toRect().adjusted(3, 3, -3, -3);
            int count = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += red ? c.red() > 150 && c.green() < 100 && c.blue() < 100 : c.red() + c.green() + c.blue() < 600;
                }
            return count;
        };
        QVERIFY(pixels("-90,94 €", false) > 0);
        QVERIFY2(pixels("-90,94 €", true) > pixels("-90,94 €", false) / 2, qPrintable(QString::number(pixels("-90,94 €", true))));
        QVERIFY(pixels("1.200,50 €", false) > 0);
        QCOMPARE(pixels("1.200,50 €", true), 0);
    }

    // A merged range is drawn as one cell: its text runs over the whole
    // range, in the editor and in print.
    void mergedCellsDrawnAsOne()
    {
        TGlobal_Print_Form print;
        Global_Print_Form = &print;
        Put("A1", "a");
        Put("B1", "b");
        Put("C1", "c");
        Put("A7", "Verbunden");
        Put("D7", "x");
        editor->SpreadSheetView->SelectCells(0, 6, 2, 6);
        editor->Entry(QStringLiteral("MenuMerge"))->trigger();
        QTableView* grid = editor->SpreadSheetView->Grid;
        QCOMPARE(grid->columnSpan(6, 0), 3);
        QCOMPARE(grid->rowSpan(6, 0), 1);
        const QRect merged = grid->visualRect(grid->model()->index(6, 0));
        QVERIFY(qAbs(merged.width() - (grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2))) <= 1);
        // Undone, the cells stand apart again.
        editor->Entry(QStringLiteral("MenuUndo"))->trigger();
        QCOMPARE(grid->columnSpan(6, 0), 1);
        editor->Entry(QStringLiteral("MenuRedo"))->trigger();
        QCOMPARE(grid->columnSpan(6, 0), 3);

        print.cpSpreadSheetBook->SetComponent(grid);
        KcTest::TextRecorder paper;
        QPainter painter(&paper);
        const QRect page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()).fullRectPixels(300);
        print.ComponentPrinter->RenderPages(print.cpSpreadSheetBook, &painter, QRectF(page), 300, [] {});
        painter.end();
        Global_Print_Form = nullptr;
        QCOMPARE(paper.Count(QStringLiteral("Verbunden")), 1);
        // The rectangles drawn in the row of the merged cell: the merged
        // cell as wide as the three columns, and D7.
        const QPointF text = paper.PointOf(QStringLiteral("Verbunden"));
        auto cellAt = [&](const QPointF& p) {
            QRectF found;
            for (const QRectF& r : paper.Rects)
                if (r.contains(p) && r.height() < page.height() / 4 && (found.isNull() || r.width() < found.width()))
                    found = r;
            return found;
        };
        const QRectF cell = cellAt(text);
        double columns = 0;
        for (const char* t : {"a", "b", "c"})
            columns += cellAt(paper.PointOf(QLatin1String(t))).width();
        QVERIFY(!cell.isNull());
        QVERIFY2(qAbs(cell.width() - columns) < 1, qPrintable(QStringLiteral("%1 %2").arg(cell.width()).arg(columns)));
        int inRow = 0;
        for (const QRectF& r : paper.Rects)
            inRow += r.top() <= text.y() && r.bottom() >= text.y() && r.height() < page.height() / 4;
        QCOMPARE(inRow, 2);
    }

    // The grid paints a cell's fill colour, its text once, in its colour,
    // and the selected cell in the highlight colour.
    void cellsPainted()
    {
        Put("B2", "Gelb");
        Put("C3", "Rot");
        Sheet::TCellStyle style;
        style.FillColor = 5;  // yellow
        style.FontColor = 2;  // red
        book->Book()->SetCellStyle(0, 1, 1, style);
        editor->SpreadSheetView->SelectCells(3, 3, 3, 3);
        QTableView* grid = editor->SpreadSheetView->Grid;
        QApplication::processEvents();
        const QImage image = grid->viewport()->grab().toImage();
        const QPoint b2 = grid->visualRect(grid->model()->index(1, 1)).topLeft() + QPoint(2, 2);
        const QPoint d4 = grid->visualRect(grid->model()->index(3, 3)).topLeft() + QPoint(2, 2);
        QCOMPARE(image.pixelColor(b2 * image.devicePixelRatio()), QColor(Sheet::Palette()[5]));
        QCOMPARE(image.pixelColor(d4 * image.devicePixelRatio()), grid->palette().color(QPalette::Active, QPalette::Highlight));
        KcTest::TextRecorder paper;
        grid->viewport()->render(&paper);
        QCOMPARE(paper.Count(QStringLiteral("Gelb")), 1);
        QCOMPARE(paper.Count(QStringLiteral("Rot")), 1);
        QVERIFY(RedIn(image, 1, 1));
    }

    // Typing a value paints the cell whose focus frame goes (the formula bar
    // takes the focus); Enter paints what the value changed on the screen:
    // the cell, its dependents, the selection moved down. The rest of the
    // grid, a screen full of cells, is not painted again.
    void aTypedValuePaintsTheCellsItChanged()
    {
        Put("A1", "1");
        Put("C1", "=A1*2");
        for (int row = 1; row <= 200; ++row)
            Put(QStringLiteral("K%1").arg(row), QStringLiteral("=$A$1*%1").arg(row));
        for (int row = 1; row <= 40; ++row)
            Put(QStringLiteral("E%1").arg(row), QStringLiteral("Posten %1").arg(row));
        QTableView* grid = editor->SpreadSheetView->Grid;
        const QRect screen = Viewport()->rect();
        const auto cell = [&](const QString& name) {
            const QPoint p = CellOf(name);
            return grid->visualRect(grid->model()->index(p.y(), p.x())).intersected(screen);
        };
        const auto painted = [&](const QStringList& steps) {
            PaintedRegion region(Viewport());
            Run(steps);
            QApplication::processEvents();
            QApplication::processEvents();
            return region.Region;
        };
        Run({"select A1"});
        QApplication::processEvents();
        QApplication::processEvents();

        const QRegion typed = painted({"type 5"});
        QVERIFY(editor->iIsEditing);
        QVERIFY((QRegion(cell("A1")) - typed).isEmpty());
        QVERIFY2((typed - QRegion(cell("A1").adjusted(0, 0, 1, 1))).isEmpty(), "more than the cell was painted");

        const QRegion entered = painted({"key Enter"});
        QCOMPARE(Active(), QStringLiteral("A2"));
        QCOMPARE(Book()->Value(0, 199, 10).Number, 1000.0);
        QRegion changed;
        QStringList shown = {"A1", "A2", "C1"};
        for (int row = 1; row <= 200 && !cell(QStringLiteral("K%1").arg(row)).isEmpty(); ++row)
            shown << QStringLiteral("K%1").arg(row);
        QVERIFY(shown.size() > 10);
        for (const QString& name : shown) {
            QVERIFY2((QRegion(cell(name)) - entered).isEmpty(), qPrintable(name + QStringLiteral(" was not painted")));
            changed += cell(name).adjusted(0, 0, 1, 1);
        }
        QVERIFY2((entered - changed).isEmpty(), "cells the value did not change were painted");
    }

    // A number or date too wide for its cell shows "###" filling the cell,
    // never a cut part of it; text is cut as before; in a wide cell each
    // shows itself.
    void tooWideNumbersShowHashes()
    {
        Put("B2", "14.12.2026");
        Put("C2", "1234567,25");
        Put("D2", "Ein langer Text");
        Put("B3", "14.12.2026");
        QTableView* grid = editor->SpreadSheetView->Grid;
        for (int col : {1, 2, 3})
            grid->setColumnWidth(col, 24);
        grid->setRowHeight(1, 40);
        QApplication::processEvents();
        KcTest::TextRecorder narrow;
        grid->viewport()->render(&narrow);
        QVERIFY(!narrow.Contains(QStringLiteral("2026")));
        QVERIFY(!narrow.Contains(QStringLiteral("567")));
        QCOMPARE(narrow.Count(QStringLiteral("Ein langer Text")), 1);
        int hashes = 0;
        for (const QString& t : narrow.Texts)
            hashes += !t.isEmpty() && t.count(QLatin1Char('#')) == t.size();
        QCOMPARE(hashes, 3);
        grid->setColumnWidth(1, 400);
        QApplication::processEvents();
        KcTest::TextRecorder wide;
        grid->viewport()->render(&wide);
        QCOMPARE(wide.Count(QStringLiteral("14.12.2026")), 2);
    }

    // A number in the general format too wide for its cell shows the digits
    // that fit (fewer decimals, then scientific), as Calc does; a number in
    // a scientific format shows its mantissa and exponent.
    void narrowCellsShowTheDigitsThatFit()
    {
        Put("B2", "1234567,891");
        Put("C2", "123456789012345");
        Put("D2", "0,000123");
        Sheet::TCellStyle scientific;
        scientific.NumberFormat = QStringLiteral("0.00E+00");
        Book()->SetCellStyle(0, 1, 3, scientific);
        QTableView* grid = editor->SpreadSheetView->Grid;
        const QFontMetrics metrics(qvariant_cast<QFont>(grid->model()->index(1, 1).data(Qt::FontRole)));
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        // Each column just wide enough for the text expected in it.
        grid->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("1234568")) + 2 * margin + 1);
        grid->setColumnWidth(2, metrics.horizontalAdvance(QStringLiteral("1,2E+14")) + 2 * margin + 1);
        grid->setColumnWidth(3, metrics.horizontalAdvance(QStringLiteral("1,23E-04")) + 2 * margin + 1);
        QApplication::processEvents();
        KcTest::TextRecorder paper;
        grid->viewport()->render(&paper);
        for (const char* shown : {"1234568", "1,2E+14", "1,23E-04"})
            QVERIFY2(paper.Count(QLatin1String(shown)) == 1, shown);
        for (const QString& t : paper.Texts)
            QVERIFY2(t.isEmpty() || t.count(QLatin1Char('#')) != t.size(), qPrintable(t));
    }

    // The import offers every kind of file the workbook reads, loads an
    // OpenDocument spreadsheet, and a refused file names the reason.
    void importKinds()
    {
        TGlobal_Export_Form service;
        Global_Export_Form = &service;
        QTemporaryDir dir;
        const QString ods = dir.filePath(QStringLiteral("tabelle.ods"));
        QVERIFY(QFile::copy(qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/tests/archive/spreadsheet/data/libreoffice.ods"),
                            ods));
        const QString broken = dir.filePath(QStringLiteral("kaputt.xlsx"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kein Archiv");
        f.close();
        QStringList kinds;
        auto choose = [&](const QString& file) {
            QTimer::singleShot(0, this, [&, file] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                kinds = d->nameFilters();
                // Typed as a user would (the dialog's list still holds the
                // file chosen before).
                auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(file);
                QMetaObject::invokeMethod(d, "accept");
            });
        };
        choose(ods);
        editor->Entry(QStringLiteral("MenuImport"))->trigger();
        QCOMPARE(kinds, QStringList({"Arbeitsmappen (*.xlsx *.ods)", "XLSX Datei (*.xlsx)", "ODS Datei (*.ods)"}));
        QCOMPARE(Book()->Sheet(0).Caption, QStringLiteral("Daten"));
        QCOMPARE(Text("A2"), QStringLiteral("Miete"));
        QVERIFY(book->Protected());
        // A refused file: the message says why, the workbook stays.
        choose(broken);
        editor->Entry(QStringLiteral("MenuImport"))->trigger();
        QVERIFY(!boxes->Texts.isEmpty());
        QCOMPARE(boxes->Texts.last(), QStringLiteral("Import fehlgeschlagen.\nDie Datei \"kaputt.xlsx\" ist keine Arbeitsmappe."));
        QCOMPARE(Text("A2"), QStringLiteral("Miete"));
        Global_Export_Form = nullptr;
    }

    // An .ods whose formulas are not all taken over: the import says how
    // many cells keep only their value before it replaces the workbook;
    // "Nein" keeps the workbook, "Ja" takes the file.
    void importAsksBeforeValuesOnly()
    {
        TGlobal_Export_Form service;
        Global_Export_Form = &service;
        const QString ods = qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/tests/archive/spreadsheet/data/kalkulation.ods");
        Put("A1", QStringLiteral("bleibt"));
        const QString question = QStringLiteral(
            "Die Formeln von 2 Zelle(n) können nicht übernommen werden (zuerst Kalkulation!B12); diese Zellen behalten "
            "nur ihren Wert.\nTrotzdem importieren?");
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            boxes = std::make_unique<KcTest::BoxAnswerer>(QList<QMessageBox::StandardButton>{answer});
            AnswerFileDialog(ods);
            editor->Entry(QStringLiteral("MenuImport"))->trigger();
            QCOMPARE(boxes->Texts, QStringList{question});
            QCOMPARE(Text("A1"), answer == QMessageBox::No ? QStringLiteral("bleibt") : QStringLiteral("Posten"));
        }
        QCOMPARE(Book()->DisplayText(0, 1, 2), QStringLiteral("44,6 %"));
        QVERIFY(book->Protected());
        Global_Export_Form = nullptr;
    }

    // An .ods imported shows as LibreOffice shows it: the amounts and dates
    // in full in the file's column widths (not "###"), the heading row in
    // its height, a negative amount of a style with a red negative part in
    // red.
    void odsImportLooksAsInLibreOffice()
    {
        TGlobal_Export_Form service;
        Global_Export_Form = &service;
        boxes = std::make_unique<KcTest::BoxAnswerer>(QList<QMessageBox::StandardButton>{QMessageBox::Yes});
        AnswerFileDialog(qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/tests/archive/spreadsheet/data/kalkulation.ods"));
        editor->Entry(QStringLiteral("MenuImport"))->trigger();
        Global_Export_Form = nullptr;
        QTableView* grid = editor->SpreadSheetView->Grid;
        QApplication::processEvents();
        QCOMPARE(grid->columnWidth(1), 106);
        QCOMPARE(grid->rowHeight(8), 30);
        KcTest::TextRecorder paper;
        grid->viewport()->render(&paper);
        for (const char* shown : {"1.200,50 €", "-90,94 €", "2.689,81 €", "14.12.2026", "31.01.2027"})
            QVERIFY2(paper.Contains(QString::fromUtf8(shown)), shown);
        for (const QString& t : paper.Texts)
            QVERIFY2(t.isEmpty() || t.count(QLatin1Char('#')) != t.size(), qPrintable(t));
        const QImage image = grid->viewport()->grab().toImage();
        QVERIFY(RedIn(image, 3, 1));
        QVERIFY(!RedIn(image, 1, 1));
    }

    // The file name typed in the file dialog of the import (the export) as
    // a user types it, the dialog's completion list showing the file, and
    // Return: the first click afterwards reaches the workbook; no list of
    // the dialog is left open to take it.
    void firstClickAfterTheFileDialog_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("import") << true;
        QTest::newRow("export") << false;
    }

    void firstClickAfterTheFileDialog()
    {
        QFETCH(bool, import);
        TGlobal_Export_Form service;
        Global_Export_Form = &service;
        QTemporaryDir dir;
        // The import types the whole name; the export the beginning of an
        // earlier export's name.
        const QString present = import ? QStringLiteral("tabelle.ods") : QStringLiteral("tabelle-alt.xlsx");
        const QString typed = import ? present : QStringLiteral("tabelle");
        QVERIFY(QFile::copy(qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/tests/archive/spreadsheet/data/libreoffice.")
                                + QFileInfo(present).suffix(),
                            dir.filePath(present)));
        const qint64 size = QFileInfo(dir.filePath(present)).size();
        boxes = std::make_unique<KcTest::BoxAnswerer>(QList<QMessageBox::StandardButton>{QMessageBox::Yes});
        bool listShown = false;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // A check that fails leaves no dialog waiting.
            const auto closeOnFailure = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            d->setDirectory(dir.path());
            // The user types once the dialog shows the folder's files.
            auto* files = d->findChild<QFileSystemModel*>();
            QVERIFY(files);
            QTRY_VERIFY_WITH_TIMEOUT(files->index(dir.filePath(present)).isValid(), 60000);
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->clear();
            edit->setFocus();
            // Keys as the desktop gives them: to the dialog's window, from
            // there to its field or to its open list.
            for (const QChar c : typed)
                QTest::keyClick(d->windowHandle(), c.toLatin1());
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), 60000);
            listShown = true;
            if (import) {
                QTest::keyClick(d->windowHandle(), Qt::Key_Return);
            } else {
                // The name completed to a new one, taken with the list still
                // open.
                d->selectFile(dir.filePath(QStringLiteral("tabelle.xlsx")));
                static_cast<QDialog*>(d)->accept();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 60000);
        });
        editor->Entry(import ? QStringLiteral("MenuImport") : QStringLiteral("MenuExportNative"))->trigger();
        Global_Export_Form = nullptr;
        QVERIFY(listShown);
        if (import) {
            QCOMPARE(Book()->Sheet(0).Caption, QStringLiteral("Daten"));
        } else {
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("tabelle.xlsx"))));
            QVERIFY(boxes->Texts.isEmpty());
            QCOMPARE(QFileInfo(dir.filePath(present)).size(), size);
        }
        QApplication::processEvents();
        Select("A1");
        // The click as the desktop gives it, to the window.
        QTest::mouseClick(editor->window()->windowHandle(), Qt::LeftButton, {},
                          Viewport()->mapTo(editor->window(), Center("C4")));
        QCOMPARE(Active(), QStringLiteral("C4"));
        QVERIFY(!QApplication::activePopupWidget());
    }

    // A workbook with a value in the sheet's last cell: Ctrl+End goes there
    // and no further, the headers end with XFD and 1048576, a value typed
    // there is taken, stored and cleared again with Delete; selecting all
    // ends there too.
    void lastCellOfTheSheet()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ende.xlsx"));
        {
            Sheet::TWorkbook last;
            QVERIFY(last.SetCellText(0, Sheet::kMaxRows - 1, Sheet::kMaxCols - 1, QStringLiteral("7")));
            Sheet::SaveXlsx(last, file);
        }
        QVERIFY(book->LoadFromFile(file));
        book->SetProtected(true);
        editor->InitParams();
        editor->SpreadSheetView->ShowBook();
        QTableView* grid = editor->SpreadSheetView->Grid;
        QCOMPARE(grid->model()->rowCount(), Sheet::kMaxRows);
        QCOMPARE(grid->model()->columnCount(), Sheet::kMaxCols);
        QCOMPARE(grid->model()->headerData(Sheet::kMaxCols - 1, Qt::Horizontal).toString(), QStringLiteral("XFD"));
        Select("A1");
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(Active(), QStringLiteral("XFD1048576"));
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End})
            QTest::keyClick(grid, key, key == Qt::Key_End ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(Active(), QStringLiteral("XFD1048576"));
        Run({"type 8", "key Enter"});
        QCOMPARE(Text("XFD1048576"), QStringLiteral("8"));
        QCOMPARE(Active(), QStringLiteral("XFD1048576"));
        QCOMPARE(grid->model()->rowCount(), Sheet::kMaxRows);
        // Selecting all while the last cell is in view ends there as well.
        editor->Entry(QStringLiteral("MenuSelectAll"))->trigger();
        QCOMPARE(book->Selection().Right, Sheet::kMaxCols - 1);
        QCOMPARE(book->Selection().Bottom, Sheet::kMaxRows - 1);
        // Nothing is selected beyond it, whatever asks.
        book->SetSelection(Sheet::kMaxCols + 19, Sheet::kMaxRows + 19, Sheet::kMaxCols + 19, Sheet::kMaxRows + 19);
        QCOMPARE(Active(), QStringLiteral("XFD1048576"));
        editor->SpreadSheetView->ShowSelection();
        grid->setFocus();
        Run({"key Delete"});
        QCOMPARE(Text("XFD1048576"), QString());
        QVERIFY(Book()->Sheet(0).Cells.isEmpty());
        QVERIFY(boxes->Texts.isEmpty());
    }

    // An .xlsx of another program with =IF(B1>5;NA();B1*2) (6 stored), its
    // ISNA, and a function the engine does not compute (#N/A stored):
    // imported, B1 typed 7 and "Neu rechnen", exported and read back. NA()
    // is computed from its input (#N/A, ISNA WAHR) and written so; the
    // unknown function keeps the value its file gave it.
    void importedNotAvailableRecalculatedAndExported()
    {
        TGlobal_Export_Form service;
        WireExport(service);
        QTemporaryDir dir;
        const QString fixture = dir.filePath(QStringLiteral("fremd.xlsx"));
        const Sheet::TValue na = Sheet::TValue::FromError(Sheet::TErrorCode::NA);
        {
            Sheet::TWorkbook other;
            other.BeginLoad();
            QVERIFY(other.SetCellFormula(0, 0, 0, QStringLiteral("IF(B1>5,NA(),B1*2)"), Sheet::TDialect::File,
                                         Sheet::TValue::FromNumber(6)));
            other.SetCellValue(0, 0, 1, Sheet::TValue::FromNumber(3));
            QVERIFY(other.SetCellFormula(0, 0, 2, QStringLiteral("ISNA(A1)"), Sheet::TDialect::File,
                                         Sheet::TValue::FromBool(false)));
            QVERIFY(other.SetCellFormula(0, 1, 0, QStringLiteral("OTHERNA()"), Sheet::TDialect::File, na));
            other.EndLoad(true);
            Sheet::SaveXlsx(other, fixture);
        }
        AnswerFileDialog(fixture);
        editor->Entry(QStringLiteral("MenuImport"))->trigger();
        QCOMPARE(Text("A1"), QStringLiteral("=IF(B1>5;NA();B1*2)"));
        QCOMPARE(Book()->DisplayText(0, 0, 0), QStringLiteral("6"));
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        Run({"select B1", "type 7", "key Enter"});
        QCOMPARE(Text("B1"), QStringLiteral("7"));
        editor->Entry(QStringLiteral("MenuRecalc"))->trigger();
        QCOMPARE(Book()->DisplayText(0, 0, 0), QStringLiteral("#N/V"));
        QCOMPARE(Book()->DisplayText(0, 0, 2), QStringLiteral("WAHR"));
        QCOMPARE(Book()->DisplayText(0, 1, 0), QStringLiteral("#N/V"));
        const QString file = dir.filePath(QStringLiteral("Kalkulation.xlsx"));
        AnswerFileDialog(file);
        editor->Entry(QStringLiteral("MenuExport"))->trigger();
        QCOMPARE(boxes->Texts, QStringList());
        Sheet::TWorkbook back;
        Sheet::LoadXlsx(back, file);
        QCOMPARE(back.CellText(0, 0, 0), QStringLiteral("=IF(B1>5;NA();B1*2)"));
        QCOMPARE(back.Value(0, 0, 0), na);
        QCOMPARE(back.Value(0, 0, 2), Sheet::TValue::FromBool(true));
        QCOMPARE(back.CellText(0, 1, 0), QStringLiteral("=OTHERNA()"));
        QCOMPARE(back.Value(0, 1, 0), na);
        back.SetCellText(0, 0, 1, QStringLiteral("2"));
        QCOMPARE(back.Value(0, 0, 0), Sheet::TValue::FromNumber(4));
        QCOMPARE(back.Value(0, 0, 2), Sheet::TValue::FromBool(false));
        Global_Export_Form = nullptr;
    }

    // A screen reader that read the cells of a workbook of 100 000 rows
    // (every column the grid shows, of 2 000 rows) hears each as the grid
    // shows it, and the editor then closes as without a reader: the
    // reader's cells keep one index per row in the sheet's model (with one
    // per cell, reading took half a minute and closing minutes).
    void readerReadCellsOfALargeWorkbook()
    {
        Sheet::TWorkbook* b = Book();
        b->BeginLoad();
        for (int r = 0; r < 100000; ++r)
            for (int c = 0; c < 8; ++c)
                b->SetCellValue(0, r, c, Sheet::TValue::FromNumber(r * 8 + c + 0.5));
        b->EndLoad(true);
        editor->SpreadSheetView->ShowBook();
        QAccessibleTableInterface* t = QAccessible::queryAccessibleInterface(editor->SpreadSheetView->Grid)->tableInterface();
        QCOMPARE(t->rowCount(), 100020);
        QList<QAccessible::Id> read;
        for (int r = 0; r < 2000; ++r)
            for (int c = 0; c < t->columnCount(); ++c) {
                QAccessibleInterface* cell = t->cellAt(r, c);
                QVERIFY(cell);
                if (c < 8 && r % 199 == 0)
                    QCOMPARE(cell->text(QAccessible::Name), Book()->DisplayText(0, r, c));
                if (r % 500 == 0)
                    read << QAccessible::uniqueId(cell);
            }
        QCOMPARE(t->cellAt(1999, 7)->text(QAccessible::Name), QStringLiteral("15999,5"));
        delete editor;
        editor = nullptr;
        for (const QAccessible::Id id : read)
            QVERIFY(!QAccessible::accessibleInterface(id));
    }

    // A sheet named with "&" ("Tabelle ändern" typed "Fehler & Wahr") shows
    // and is read by its tab as typed, not with the "&" taken as the mark
    // of a shortcut key ("Fehler _Wahr"); the workbook keeps the name.
    void tabShowsTheNameAsTyped()
    {
        KcTest::OnNextModal([](QWidget* w) {
            auto* dialog = qobject_cast<TGlobal_Caption_Form*>(w);
            QVERIFY(dialog);
            dialog->EditCaption->setText(QStringLiteral("Fehler & Wahr"));
            dialog->BitBtnOK->click();
        });
        editor->Entry(QStringLiteral("MenuEditTable"))->trigger();
        QCOMPARE(Book()->Sheet(0).Caption, QStringLiteral("Fehler & Wahr"));
        QTabBar* tabs = editor->SpreadSheetView->Tabs;
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs);
        QVERIFY(bar && bar->childCount() >= 1);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Fehler & Wahr"));
        // What the tab paints: the text with its "&&" shown as one "&".
        QCOMPARE(tabs->tabText(0), QStringLiteral("Fehler && Wahr"));
        Book()->AddSheet(QStringLiteral("A&B && C"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("A&&B &&&& C"));
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("A&B && C"));
    }

    // "Speichern unter" with a name ending in ".ods": the workbook is
    // written as what it is, an .xlsx under the name with that ending, and
    // the user is told the name; no file that claims another format. A name
    // whose dots belong to it ("Angebot v1.2") keeps every one and gets
    // ".xlsx" without a message.
    void exportWithAnotherEnding_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        const QString told = QStringLiteral("Die Datei wird als XLSX Datei unter dem Namen \"Plan.xlsx\" gespeichert.");
        QTest::newRow("Exportieren, .ods") << "MenuExport" << "Plan.ods" << "Plan.xlsx" << told;
        QTest::newRow("Export (ohne Konvertierung), .ods") << "MenuExportNative" << "Plan.ods" << "Plan.xlsx" << told;
        QTest::newRow("Exportieren, dots of the name") << "MenuExport" << "Angebot v1.2" << "Angebot v1.2.xlsx" << "";
        QTest::newRow("Export (ohne Konvertierung), dots of the name")
            << "MenuExportNative" << "Angebot v1.2" << "Angebot v1.2.xlsx" << "";
    }

    void exportWithAnotherEnding()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, message);
        TGlobal_Export_Form service;
        WireExport(service);
        Put("A1", QStringLiteral("12,5"));
        QTemporaryDir dir;
        AnswerFileDialog(dir.filePath(typed));
        editor->Entry(entry)->trigger();
        QCOMPARE(boxes->Texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        Sheet::TWorkbook back;
        QVERIFY(Sheet::LoadWorkbookFile(back, dir.filePath(written)));
        QCOMPARE(back.Value(0, 0, 0), Sheet::TValue::FromNumber(12.5));
        Global_Export_Form = nullptr;
    }

    // A workbook the file format cannot hold: the export names the reason
    // in German, and nothing is written.
    void exportNamesItsReason()
    {
        TGlobal_Export_Form service;
        Global_Export_Form = &service;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Kalkulation.xlsx"));
        Put("A1", QString(40000, QLatin1Char('a')));
        AnswerFileDialog(file);
        editor->Entry(QStringLiteral("MenuExportNative"))->trigger();
        QCOMPARE(boxes->Texts, QStringList{QStringLiteral(
            "Export fehlgeschlagen.\nDer Text der Zelle Tabelle1!A1 ist länger als 32.767 Zeichen.")});
        QVERIFY(!QFile::exists(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        Global_Export_Form = nullptr;
    }
};

KC_TEST_MAIN(TestSpreadSheetEdit)
#include "tst_spreadsheetedit.moc"
