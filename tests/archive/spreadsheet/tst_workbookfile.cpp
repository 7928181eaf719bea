// The stored workbook (.xlsx): a round trip keeps values, formulas with their
// values, styles, merges, sizes, hidden rows and columns and names; numbers
// with decimals stay exact under the German locale and other programs
// (openpyxl) read them; logical values and errors keep their types; values
// missing in a file are calculated on load; number formats keep their
// escaped characters; a workbook written by LibreOffice loads with its
// formulas and values, an .ods of it also with its number formats, merges,
// logical values, the errors of formulas kept as values and named ranges, and tells which formulas keep only their
// value; crafted files are refused at once, before the work grows; nothing
// lies beyond the sheet's last row and column; a failed load or save leaves
// the workbook as it was and names the reason in German. And the table model
// over a sheet.
#include "support/GermanNumbers.h"
#include "support/TestMain.h"

#include "archive/spreadsheet/SheetClipText.h"
#include "archive/spreadsheet/SheetFormat.h"
#include "archive/spreadsheet/SheetModel.h"
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFile.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <malloc.h>

using namespace Sheet;

namespace {

QString Fixture(const char* name)
{
    return qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/tests/archive/spreadsheet/data/") + QLatin1String(name);
}

// "B3" as row and column from 0.
bool ParseCellRef(const QString& name, int& row, int& col)
{
    qint64 r = 0, c = 0;
    bool rowAbs = false, colAbs = false;
    if (!ScanCellName(name, r, c, rowAbs, colAbs))
        return false;
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

void Sample(TWorkbook& book)
{
    book.RenameSheet(0, QStringLiteral("Kalkulation"));
    book.AddSheet(QStringLiteral("Zweite Tabelle"));
    book.SetCellText(0, 0, 0, QStringLiteral("Posten"));
    book.SetCellText(0, 1, 0, QStringLiteral("1,5"));
    book.SetCellText(0, 2, 0, QStringLiteral("2,25"));
    book.SetCellText(0, 3, 0, QStringLiteral("=SUM(Werte)*2"));
    book.SetCellText(0, 4, 0, QStringLiteral("=IF(A4>5;\"groß\";\"klein\")&\"!\""));
    book.SetCellText(0, 5, 0, QStringLiteral("TRUE"));
    book.SetCellText(0, 6, 0, QStringLiteral("14.12.2026"));
    book.SetCellText(1, 0, 0, QStringLiteral("='Kalkulation'!A4+1"));
    book.DefineName(QStringLiteral("Werte"), TRange{book.Sheet(0).Id, 1, 0, 2, 0});
    TCellStyle st;
    st.Bold = true;
    st.Italic = true;
    st.FontColor = 2;
    st.FontName = QStringLiteral("Liberation Serif");
    st.FontSize = 14;
    st.HorzAlign = 2;
    st.Borders[EdgeTop] = {1, 0};
    st.Borders[EdgeRight] = {1, 10};
    st.NumberFormat = QStringLiteral("#,##0.00");
    book.SetCellStyle(0, 3, 0, st);
    book.MergeCells(0, TRange{book.Sheet(0).Id, 0, 0, 0, 2});
    book.SetColWidth(0, 1, 1, 20);
    book.SetRowHeight(0, 2, 2, 30);
    book.SetHidden(0, true, 7, 7, true);
    book.SetHidden(0, false, 4, 4, true);
}

// A part of a stored workbook.
QByteArray ZipPart(const QString& file, const QString& part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// The parts of a zip file: name and content (a Python expression).
using TParts = QList<QPair<QString, QString>>;

// Runs Debian's Python with the code and arguments; its output, or the
// error it wrote with "python failed: " before it.
QString Python(const QString& code, const QStringList& args = {})
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), code} + args);
    python.waitForFinished(120000);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The values of cells as openpyxl reads the file (the cached values of
// formulas), one line per cell: the Python repr of the value.
QStringList OpenpyxlValues(const QString& file, const QStringList& cells)
{
    return Python(QStringLiteral("import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
                                 "for c in sys.argv[2:]: print(repr(ws[c].value))"),
                  QStringList{file} + cells)
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A zip file of parts made by Python: each part's content is a Python
// expression (so that a crafted part of millions of cells is small here).
QString WriteZip(const QString& file, const QList<QPair<QString, QString>>& parts)
{
    QString code = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n");
    for (const auto& [name, expression] : parts)
        code += QStringLiteral("z.writestr('%1', %2)\n").arg(name, expression);
    code += QStringLiteral("z.close()\n");
    return Python(code, {file});
}

// The parts of a workbook of one sheet in the form other programs write it;
// the workbook part carries calc (the calculation settings), the sheet part
// the rows (Python expressions).
QList<QPair<QString, QString>> XlsxParts(const QString& calc, const QString& rows)
{
    return {{QStringLiteral("xl/workbook.xml"),
             QStringLiteral("'<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<sheets><sheet name=\"Tabelle1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>%1</workbook>'")
                 .arg(calc)},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             QStringLiteral("'<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>'")},
            {QStringLiteral("xl/worksheets/sheet1.xml"),
             QStringLiteral("'<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>' + ")
                 + rows + QStringLiteral(" + '</sheetData></worksheet>'")}};
}

// The parts of an OpenDocument spreadsheet with the rows of one table.
QList<QPair<QString, QString>> OdsParts(const QString& rows)
{
    return {{QStringLiteral("mimetype"), QStringLiteral("'application/vnd.oasis.opendocument.spreadsheet'")},
            {QStringLiteral("content.xml"),
             QStringLiteral("'<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body>"
                            "<office:spreadsheet><table:table table:name=\"Tabelle1\">' + ")
                 + rows + QStringLiteral(" + '</table:table></office:spreadsheet></office:body></office:document-content>'")}};
}

// A calculation as a user in a German desktop types it: amounts with
// decimals, their sum and each one's share.
void Calculation(TWorkbook& book)
{
    book.SetCellText(0, 1, 1, QStringLiteral("1200"));
    book.SetCellText(0, 2, 1, QStringLiteral("300,5"));
    book.SetCellText(0, 3, 1, QStringLiteral("-45,25"));
    book.SetCellText(0, 4, 1, QStringLiteral("=SUM(B2:B4)"));
    for (int row = 1; row <= 3; ++row)
        book.SetCellText(0, row, 2, QStringLiteral("=B%1/$B$5").arg(row + 1));
    TCellStyle percent;
    percent.NumberFormat = QStringLiteral("0.00%");
    book.SetCellStyle(0, 1, 2, percent);
}

} // namespace

class TestWorkbookFile : public KcTest::TestBase {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void roundTrip()
    {
        TWorkbook book;
        Sample(book);
        QCOMPARE(book.Value(0, 3, 0), TValue::FromNumber(7.5));
        const QString file = dir.filePath(QStringLiteral("runde.xlsx"));
        SaveXlsx(book, file);
        TWorkbook back;
        LoadXlsx(back, file);
        QCOMPARE(back.SheetCount(), 2);
        QCOMPARE(back.Sheet(1).Caption, QStringLiteral("Zweite Tabelle"));
        for (int row = 0; row < 7; ++row)
            QCOMPARE(back.CellText(0, row, 0), book.CellText(0, row, 0));
        QCOMPARE(back.CellText(0, 3, 0), QStringLiteral("=SUM(Werte)*2"));
        QCOMPARE(back.Value(0, 3, 0), TValue::FromNumber(7.5));
        QCOMPARE(back.Value(0, 4, 0), TValue::FromText(QStringLiteral("groß!")));
        QCOMPARE(back.Value(0, 5, 0), TValue::FromBool(true));
        QCOMPARE(back.DisplayText(0, 6, 0), QStringLiteral("14.12.2026"));
        QCOMPARE(back.CellText(1, 0, 0), QStringLiteral("='Kalkulation'!A4+1").replace(QLatin1Char('\''), QString()));
        QCOMPARE(back.Value(1, 0, 0), TValue::FromNumber(8.5));
        QVERIFY(back.CellStyle(0, 3, 0) == book.CellStyle(0, 3, 0));
        QCOMPARE(back.DisplayText(0, 3, 0), QStringLiteral("7,50"));
        QVERIFY(back.MergeAt(0, 0, 2));
        QCOMPARE(back.MergeAt(0, 0, 2)->Right, 2);
        QCOMPARE(back.ColWidth(0, 1), 20.0);
        QCOMPARE(back.RowHeight(0, 2), 30.0);
        // The rows of the default height keep it (the file's own default is another).
        QCOMPARE(back.Sheet(0).DefaultRowHeight, book.Sheet(0).DefaultRowHeight);
        QCOMPARE(back.RowHeight(0, 3), book.RowHeight(0, 3));
        // Only the row of a height of its own keeps one (the file gives each
        // row with cells a height).
        QCOMPARE(back.Sheet(0).RowHeights.keys(), QList<int>{2});
        QVERIFY(back.IsHidden(0, true, 7));
        QVERIFY(back.IsHidden(0, false, 4));
        QVERIFY(!back.IsHidden(0, true, 6));
        QCOMPARE(back.Names().size(), 1);
        QCOMPARE(back.Names()[0].Name, QStringLiteral("Werte"));
        QVERIFY(back.Names()[0].Range == (TRange{back.Sheet(0).Id, 1, 0, 2, 0}));
        // The formulas live: an edit of the loaded workbook recalculates.
        back.SetCellText(0, 1, 0, QStringLiteral("10"));
        QCOMPARE(back.Value(1, 0, 0), TValue::FromNumber(25.5));
        QCOMPARE(back.UndoStack()->count(), 1);
    }

    // A sheet's cells are written in the order of rows and columns through a
    // buffer, never held whole as text: 40 000 rows of a calculation (more
    // than 3 MB of the sheet's text) are written 1 MB at a time, each cell
    // once, the blanks of a merged range with them; a hidden row keeps no
    // height of its own. Read back, every value is the same, a fraction to
    // its last digit.
    void cellsWrittenThroughABuffer()
    {
        TWorkbook book;
        book.BeginLoad();
        const int rows = 40000;
        for (int r = 0; r < rows; ++r) {
            book.SetCellValue(0, r, 0, TValue::FromNumber(r + 1));
            book.SetCellValue(0, r, 1, TValue::FromText(QStringLiteral("Artikel %1").arg(r % 500)));
            book.SetCellValue(0, r, 2, TValue::FromNumber(1.0 / (r + 3)));
            book.SetCellFormula(0, r, 3, QStringLiteral("A%1*C%1").arg(r + 1), TDialect::File, TValue());
        }
        book.EndLoad(true);
        TCellStyle framed;
        framed.Borders[EdgeTop].Style = 1;
        book.SetCellStyle(0, rows + 1, 0, framed);
        book.MergeCells(0, TRange{book.Sheet(0).Id, rows + 1, 0, rows + 2, 2});
        book.SetHidden(0, true, rows + 5, rows + 5, true);
        const QString file = dir.filePath(QStringLiteral("gross.xlsx"));
        TSaveReport report;
        SaveXlsx(book, file, &report);
        QCOMPARE(report.CellsWritten, qint64(rows) * 4 + 6);
        QVERIFY2(report.LargestText <= (1 << 20) + 4096, qPrintable(QString::number(report.LargestText)));
        QVERIFY(ZipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")).size() > 3 * (1 << 20));
        TWorkbook back;
        LoadXlsx(back, file);
        for (int r = 0; r < rows; r += 997)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(back.Value(0, r, c), book.Value(0, r, c));
        QCOMPARE(back.CellText(0, rows - 1, 3), QStringLiteral("=A%1*C%1").arg(rows));
        QCOMPARE(back.Value(0, rows - 1, 2).Number, 1.0 / (rows + 2));
        QVERIFY(back.MergeAt(0, rows + 2, 2));
        QCOMPARE(back.CellStyle(0, rows + 2, 1).Borders[EdgeTop].Style, quint8(1));
        QVERIFY(back.IsHidden(0, true, rows + 5));
        QVERIFY(back.Sheet(0).RowHeights.isEmpty());
    }

    // Numbers with decimals keep their value through the stored workbook and
    // show and copy with a decimal comma, while the C library's numbers are
    // German too; the file says them with a decimal point, so that other
    // programs read the same numbers.
    void germanNumbers()
    {
        const KcTest::TGermanNumbers german;
        QVERIFY2(german.Set, "the de_DE.UTF-8 locale is missing (scripts/setup.sh makes it)");
        TcxSpreadSheetBook control;
        TWorkbook& book = *control.Book();
        Calculation(book);
        QCOMPARE(book.Value(0, 2, 1), TValue::FromNumber(300.5));
        QCOMPARE(book.Value(0, 4, 1), TValue::FromNumber(1455.25));
        // The calculation window's stream and a file of its own.
        TcxSpreadSheetBook back;
        back.LoadFromStream(control.SaveToStream());
        const QString file = dir.filePath(QStringLiteral("kalkulation.xlsx"));
        control.SaveToFile(file);
        for (TWorkbook* loaded : std::initializer_list<TWorkbook*>{back.Book(), nullptr}) {
            TWorkbook fromFile;
            if (!loaded) {
                LoadXlsx(fromFile, file);
                loaded = &fromFile;
            }
            for (int row = 1; row <= 4; ++row)
                for (int col = 1; col <= 2; ++col)
                    QCOMPARE(loaded->Value(0, row, col), book.Value(0, row, col));
            QCOMPARE(loaded->DisplayText(0, 2, 1), QStringLiteral("300,5"));
            QCOMPARE(loaded->DisplayText(0, 4, 1), QStringLiteral("1455,25"));
            QCOMPARE(loaded->DisplayText(0, 1, 2), QStringLiteral("82,46%"));
            QCOMPARE(loaded->DisplayText(0, 2, 2), QStringLiteral("0,2064937296"));
            QCOMPARE(loaded->CellText(0, 3, 1), QStringLiteral("-45,25"));
            QCOMPARE(RangeToClipText(*loaded, 0, TRange{loaded->Sheet(0).Id, 1, 1, 4, 1}),
                     QStringLiteral("1200\n300,5\n-45,25\n1455,25\n"));
        }
        const QByteArray sheet = ZipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(sheet.contains("<v>300.5</v>") && sheet.contains("<v>-45.25</v>") && sheet.contains("<v>1455.25</v>"),
                 sheet.constData());
        QVERIFY2(sheet.contains("left=\"0.7\""), sheet.constData());
        QVERIFY2(!sheet.contains(",5<"), sheet.constData());
        // The values are current: the file does not ask other programs (nor
        // this one) to calculate everything again when it is opened.
        QVERIFY(!ZipPart(file, QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad"));
        // Another program reads the same numbers.
        QCOMPARE(OpenpyxlValues(file, {QStringLiteral("B3"), QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("C2")}),
                 QStringList({QStringLiteral("300.5"), QStringLiteral("-45.25"), QStringLiteral("1455.25"),
                              QString::number(1200 / 1455.25, 'g', QLocale::FloatingPointShortest)}));
    }

    // Formulas of a file that stores no values for them (openpyxl writes
    // none) are calculated when it is loaded, with what depends on them;
    // values the file stores are kept, unless it asks for everything to be
    // calculated.
    void valuesCalculatedOnLoad_data()
    {
        QTest::addColumn<QString>("calc");
        QTest::addColumn<double>("kept");
        QTest::newRow("values missing") << QString() << 99.0;
        QTest::newRow("full calculation asked") << QStringLiteral("<calcPr fullCalcOnLoad=\"1\"/>") << 7.0;
    }

    void valuesCalculatedOnLoad()
    {
        QFETCH(QString, calc);
        QFETCH(double, kept);
        const QString file = dir.filePath(QStringLiteral("ohnewerte.xlsx"));
        // A2 and A3 without values; A4 with a stale one; A5 depends on A3.
        const QString rows = QStringLiteral(
            "'<row r=\"1\"><c r=\"A1\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\"><f>A1*3</f></c></row>"
            "<row r=\"3\"><c r=\"A3\"><f>SUM(A1:A2)</f></c></row><row r=\"4\"><c r=\"A4\"><f>A1+5</f><v>99</v></c></row>"
            "<row r=\"5\"><c r=\"A5\"><f>A3*10</f><v>1</v></c></row>'");
        QCOMPARE(WriteZip(file, XlsxParts(calc, rows)), QString());
        TWorkbook book;
        LoadXlsx(book, file);
        QCOMPARE(book.Value(0, 1, 0), TValue::FromNumber(6));
        QCOMPARE(book.Value(0, 2, 0), TValue::FromNumber(8));
        QCOMPARE(book.Value(0, 3, 0), TValue::FromNumber(kept));
        QCOMPARE(book.Value(0, 4, 0), TValue::FromNumber(80));
        QCOMPARE(book.UndoStack()->count(), 0);
        // A workbook openpyxl writes.
        const QString written = dir.filePath(QStringLiteral("openpyxl.xlsx"));
        QCOMPARE(Python(QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
                                       "ws['A1'] = 1.5\nws['A2'] = '=A1*2'\nws['A3'] = '=SUM(A1:A2)'\nwb.save(sys.argv[1])"),
                        {written}),
                 QString());
        LoadXlsx(book, written);
        QCOMPARE(book.DisplayText(0, 2, 0), QStringLiteral("4,5"));
    }

    // A formula of another program's file that calls a function the engine
    // does not compute (a function of another program) keeps the value the
    // file gave it, through every recalculation, also one the file asks
    // for, and it is written back with that value; the cells that read it
    // read that value. Typed anew, or copied elsewhere, it has none and
    // gives #NAME?. (NA() is computed: its #N/A comes from the engine.)
    void unknownFunctionKeepsTheFilesValue_data()
    {
        QTest::addColumn<QString>("calc");
        QTest::newRow("values kept") << QString();
        QTest::newRow("full calculation asked") << QStringLiteral("<calcPr fullCalcOnLoad=\"1\"/>");
    }

    void unknownFunctionKeepsTheFilesValue()
    {
        QFETCH(QString, calc);
        const QString file = dir.filePath(QStringLiteral("unbekannt.xlsx"));
        const QString rows = QStringLiteral(
            "'<row r=\"1\"><c r=\"A1\" t=\"e\"><f>OTHERNA()</f><v>#N/A</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><f>ISNA(A1)*1</f><v>1</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><f>OTHER(A4)*2</f><v>8</v></c></row>"
            "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row>"
            "<row r=\"5\"><c r=\"A5\" t=\"str\"><f>FOO(1)</f><v>Text</v></c></row>'");
        QCOMPARE(WriteZip(file, XlsxParts(calc, rows)), QString());
        TWorkbook book;
        LoadXlsx(book, file);
        const QList<TValue> kept{TValue::FromError(TErrorCode::NA), TValue::FromNumber(1), TValue::FromNumber(8),
                                 TValue::FromNumber(4), TValue::FromText(QStringLiteral("Text"))};
        const auto values = [](const TWorkbook& b) {
            QList<TValue> v;
            for (int row = 0; row < 5; ++row)
                v << b.Value(0, row, 0);
            return v;
        };
        QCOMPARE(values(book), kept);
        QCOMPARE(book.CellText(0, 2, 0), QStringLiteral("=OTHER(A4)*2"));
        QCOMPARE(book.DisplayText(0, 0, 0), QStringLiteral("#N/V"));
        book.Recalculate();
        QCOMPARE(values(book), kept);
        // An edit of what the formula reads changes nothing the engine
        // cannot compute.
        book.SetCellText(0, 3, 0, QStringLiteral("5"));
        QCOMPARE(book.Value(0, 2, 0), TValue::FromNumber(8));
        book.UndoStack()->undo();

        const QString saved = dir.filePath(QStringLiteral("gespeichert.xlsx"));
        SaveXlsx(book, saved);
        QCOMPARE(OpenpyxlValues(saved, {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A5")}),
                 QStringList({QStringLiteral("'#N/A'"), QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("'Text'")}));
        const QByteArray sheet = ZipPart(saved, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(sheet.contains("t=\"e\"><f>OTHERNA()</f><v>#N/A</v>"), sheet.constData());
        TWorkbook back;
        LoadXlsx(back, saved);
        back.Recalculate();
        QCOMPARE(values(back), kept);

        // Typed, or copied to another cell: no value of a file.
        back.SetCellText(0, 0, 1, QStringLiteral("=OTHERNA()"));
        QCOMPARE(back.Value(0, 0, 1), TValue::FromError(TErrorCode::Name));
        back.Paste(0, 2, 1, back.Copy(0, TRange{back.Sheet(0).Id, 2, 0, 2, 0}, false));
        QCOMPARE(back.Value(0, 2, 1), TValue::FromError(TErrorCode::Name));
        // Moved, it keeps it.
        back.Paste(0, 9, 0, back.Copy(0, TRange{back.Sheet(0).Id, 0, 0, 0, 0}, true));
        QCOMPARE(back.Value(0, 9, 0), TValue::FromError(TErrorCode::NA));
    }

    // NA() gives #N/A and the IS functions see it, whatever the file
    // stored: a formula that calls it is computed from its inputs like any
    // other (an IF that gave 6 gives #N/A once its input is 7), also from
    // a file without stored values (#N/A, not #NAME?), and it is written
    // and read back with that value.
    void notAvailableIsComputed_data()
    {
        QTest::addColumn<QString>("calc");
        QTest::addColumn<bool>("stored");
        QTest::newRow("values stored") << QString() << true;
        QTest::newRow("no values stored") << QString() << false;
        QTest::newRow("full calculation asked") << QStringLiteral("<calcPr fullCalcOnLoad=\"1\"/>") << true;
    }

    void notAvailableIsComputed()
    {
        QFETCH(QString, calc);
        QFETCH(bool, stored);
        // B2 3; A2 =IF(B2>5;NA();B2*2); C2 =ISNA(A2); D2 =NA(); E2 to J2
        // the other IS functions of D2.
        const auto cell = [stored](const char* ref, const char* formula, const char* type, const char* value) {
            const QString t = stored && *type ? QStringLiteral(" t=\\\"%1\\\"").arg(QLatin1String(type)) : QString();
            const QString v = stored ? QStringLiteral("<v>%1</v>").arg(QLatin1String(value)) : QString();
            return QStringLiteral("<c r=\\\"%1\\\"%2><f>%3</f>%4</c>").arg(QLatin1String(ref), t, QLatin1String(formula), v);
        };
        const QString rows = QStringLiteral("'<row r=\"2\"><c r=\"B2\"><v>3</v></c>") + cell("A2", "IF(B2&gt;5,NA(),B2*2)", "", "6")
                             + cell("C2", "ISNA(A2)", "b", "0") + cell("D2", "NA()", "e", "#N/A")
                             + cell("E2", "ISERR(D2)", "b", "0") + cell("F2", "ISERROR(D2)", "b", "1")
                             + cell("G2", "ISNUMBER(D2)", "b", "0") + cell("H2", "ISTEXT(D2)", "b", "0")
                             + cell("I2", "ISNONTEXT(D2)", "b", "1") + cell("J2", "ISLOGICAL(D2)", "b", "0")
                             + QStringLiteral("</row>'");
        const QString file = dir.filePath(QStringLiteral("nv.xlsx"));
        QCOMPARE(WriteZip(file, XlsxParts(calc, rows)), QString());
        TWorkbook book;
        LoadXlsx(book, file);
        const TValue na = TValue::FromError(TErrorCode::NA);
        const auto row = [](const TWorkbook& b) {
            QList<TValue> v;
            for (int col = 0; col < 10; ++col)
                if (col != 1)
                    v << b.Value(0, 1, col);
            return v;
        };
        const auto expected = [&](const TValue& a2) {
            return QList<TValue>{a2, TValue::FromBool(a2.IsError()), na, TValue::FromBool(false), TValue::FromBool(true),
                                 TValue::FromBool(false), TValue::FromBool(false), TValue::FromBool(true),
                                 TValue::FromBool(false)};
        };
        QCOMPARE(row(book), expected(TValue::FromNumber(6)));
        QCOMPARE(book.DisplayText(0, 1, 3), QStringLiteral("#N/V"));
        QCOMPARE(book.DisplayText(0, 1, 2), QStringLiteral("FALSCH"));
        book.SetCellText(0, 1, 1, QStringLiteral("7"));
        QCOMPARE(row(book), expected(na));
        QCOMPARE(book.DisplayText(0, 1, 2), QStringLiteral("WAHR"));
        book.Recalculate();
        QCOMPARE(row(book), expected(na));

        const QString saved = dir.filePath(QStringLiteral("nv-gespeichert.xlsx"));
        SaveXlsx(book, saved);
        QCOMPARE(OpenpyxlValues(saved, {QStringLiteral("A2"), QStringLiteral("C2"), QStringLiteral("D2")}),
                 QStringList({QStringLiteral("'#N/A'"), QStringLiteral("True"), QStringLiteral("'#N/A'")}));
        TWorkbook back;
        LoadXlsx(back, saved);
        QCOMPARE(back.CellText(0, 1, 0), QStringLiteral("=IF(B2>5;NA();B2*2)"));
        QCOMPARE(row(back), expected(na));
        back.SetCellText(0, 1, 1, QStringLiteral("4"));
        QCOMPARE(row(back), expected(TValue::FromNumber(8)));
        // Typed, it is computed too.
        back.SetCellText(0, 2, 0, QStringLiteral("=NA()"));
        QCOMPARE(back.Value(0, 2, 0), na);
        back.SetCellText(0, 2, 1, QStringLiteral("=ISNA(A3)"));
        QCOMPARE(back.Value(0, 2, 1), TValue::FromBool(true));
    }

    // Logical values and errors are stored as the file format's own types
    // with the standard codes, so that other programs show TRUE and #DIV/0!
    // and not 1 and a text, whatever our cells show (WAHR, #WERT!); read
    // back, they are the same values and show in German again.
    void booleansAndErrorsAsTypes()
    {
        TWorkbook book;
        book.SetCellText(0, 0, 0, QStringLiteral("=TRUE()"));
        book.SetCellText(0, 1, 0, QStringLiteral("=1/0"));
        book.SetCellValue(0, 2, 0, TValue::FromError(TErrorCode::Ref));
        book.SetCellText(0, 3, 0, QStringLiteral("FALSE"));
        book.SetCellText(0, 4, 0, QStringLiteral("=A1"));
        book.SetCellText(0, 5, 0, QStringLiteral("WAHR"));
        book.SetCellText(0, 6, 0, QStringLiteral("Falsch"));
        book.SetCellText(0, 7, 0, QStringLiteral("=1+\"x\""));
        book.SetCellText(0, 8, 0, QStringLiteral("=#N/A"));
        book.SetCellText(0, 9, 0, QStringLiteral("=SQRT(-1)"));
        TCellStyle bold;
        bold.Bold = true;
        book.SetCellStyle(0, 0, 0, bold);
        const QString file = dir.filePath(QStringLiteral("typen.xlsx"));
        SaveXlsx(book, file);
        QStringList cells;
        for (int row = 1; row <= 10; ++row)
            cells << QStringLiteral("A%1").arg(row);
        QCOMPARE(OpenpyxlValues(file, cells),
                 QStringList({QStringLiteral("True"), QStringLiteral("'#DIV/0!'"), QStringLiteral("'#REF!'"),
                              QStringLiteral("False"), QStringLiteral("True"), QStringLiteral("True"),
                              QStringLiteral("False"), QStringLiteral("'#VALUE!'"), QStringLiteral("'#N/A'"),
                              QStringLiteral("'#NUM!'")}));
        const QByteArray sheet = ZipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(sheet.contains("t=\"e\"><f>1/0</f><v>#DIV/0!</v>"), sheet.constData());
        QVERIFY2(sheet.contains("t=\"b\"><f>TRUE()</f><v>1</v>"), sheet.constData());
        QVERIFY2(!sheet.contains("WAHR") && !sheet.contains("FALSCH") && !sheet.contains("#WERT!"), sheet.constData());
        TWorkbook back;
        LoadXlsx(back, file);
        for (int row = 0; row < 10; ++row)
            QCOMPARE(back.Value(0, row, 0), book.Value(0, row, 0));
        QVERIFY(back.CellStyle(0, 0, 0).Bold);
        QCOMPARE(back.CellText(0, 1, 0), QStringLiteral("=1/0"));
        QStringList shown;
        for (int row = 0; row < 10; ++row)
            shown << back.DisplayText(0, row, 0);
        QCOMPARE(shown, QStringList({"WAHR", "#DIV/0!", "#BEZUG!", "FALSCH", "WAHR", "WAHR", "FALSCH", "#WERT!", "#N/V",
                                     "#ZAHL!"}));
    }

    // An .ods keeps its logical values, and the errors of the formulas it
    // stores only the values of (LibreOffice marks them and writes them as
    // its language shows them) are errors again.
    void odsLogicalValuesAndErrors()
    {
        const auto cell = [](const char* attributes, const char* text) {
            return QStringLiteral("<table:table-cell %1><text:p>%2</text:p></table:table-cell>")
                .arg(QString::fromUtf8(attributes), QString::fromUtf8(text));
        };
        // A formula the engine does not compute, with the error LibreOffice stored.
        const char* kError = "table:formula=\"of:=NOSUCH(1)\" office:value-type=\"float\" office:value=\"0\" "
                             "calcext:value-type=\"error\"";
        const QString row = cell("office:value-type=\"boolean\" office:boolean-value=\"true\"", "WAHR")
                            + cell("office:value-type=\"boolean\" office:boolean-value=\"false\"", "FALSCH")
                            + cell("table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\" "
                                   "calcext:value-type=\"error\"",
                                   "#DIV/0!")
                            + cell(kError, "#NV") + cell(kError, "#WERT!") + cell(kError, "#N/A") + cell(kError, "Err:502");
        const QString file = dir.filePath(QStringLiteral("fehler.ods"));
        QCOMPARE(WriteZip(file, OdsParts(QStringLiteral("'<table:table-row>%1</table:table-row>'").arg(row))), QString());
        TWorkbook book;
        TLoadReport report;
        QVERIFY(LoadWorkbookFile(book, file, &report));
        QCOMPARE(report.ValueOnlyCells, 4);
        const QList<TValue> values{TValue::FromBool(true),
                                   TValue::FromBool(false),
                                   TValue::FromError(TErrorCode::Div0),
                                   TValue::FromError(TErrorCode::NA),
                                   TValue::FromError(TErrorCode::Value),
                                   TValue::FromError(TErrorCode::NA),
                                   TValue::FromError(TErrorCode::Value)};
        QStringList shown;
        for (int col = 0; col < values.size(); ++col) {
            QCOMPARE(book.Value(0, 0, col), values[col]);
            shown << book.DisplayText(0, 0, col);
        }
        QCOMPARE(shown, QStringList({"WAHR", "FALSCH", "#DIV/0!", "#N/V", "#WERT!", "#N/V", "#WERT!"}));
    }

    // A sheet's rows are parsed a piece at a time, so that its tree never
    // takes the memory of the whole sheet; rows of any form (prefixed
    // names, a ">" in a quoted value, a comment among them) load the same.
    void rowsInPieces_data()
    {
        QTest::addColumn<QString>("between"); // written between the rows
        QTest::addColumn<bool>("pieces");     // parsed in pieces
        QTest::newRow("plain rows") << QString() << true;
        QTest::newRow("a comment among the rows") << QStringLiteral("<!-- </x:row> -->") << false;
    }
    void rowsInPieces()
    {
        QFETCH(QString, between);
        QFETCH(bool, pieces);
        const QString file = dir.filePath(QStringLiteral("stuecke.xlsx"));
        // 30 000 rows of about 100 bytes: A = n, B = B(n-1) + An.
        const QString rows = QStringLiteral(
            "''.join('<x:row r=\"%d\" x:note=\"a>b\"><x:c r=\"A%d\"><x:v>%d</x:v></x:c><x:c r=\"B%d\"><x:f>%s</x:f></x:c></x:row>"
            "%s' % (r, r, r, r, 'B%d+A%d' % (r - 1, r) if r > 1 else 'A1', '%1' if r == 15000 else '') for r in range(1, 30001))")
                                 .arg(between);
        TParts parts = XlsxParts(QString(), rows);
        parts.last().second = QStringLiteral("'<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                             "<x:sheetData>' + ")
                              + rows + QStringLiteral(" + '</x:sheetData><x:mergeCells><x:mergeCell ref=\"C1:D1\"/>"
                                                      "</x:mergeCells></x:worksheet>'");
        QCOMPARE(WriteZip(file, parts), QString());
        TWorkbook book;
        TLoadReport report;
        LoadXlsx(book, file, &report);
        QCOMPARE(book.Value(0, 29999, 0), TValue::FromNumber(30000));
        QCOMPARE(book.Value(0, 29999, 1), TValue::FromNumber(30000.0 * 30001 / 2));
        QCOMPARE(book.CellText(0, 29999, 1), QStringLiteral("=B29999+A30000"));
        QVERIFY(book.MergeAt(0, 0, 3));
        QCOMPARE(report.CellsMade, qint64(60000));
        if (pieces) {
            QVERIFY2(report.LargestTree < 512 * 1024, qPrintable(QString::number(report.LargestTree)));
            // Nor is the text of the sheet held whole: its rows are inflated
            // again a piece at a time.
            QVERIFY2(report.LargestText < 1024 * 1024, qPrintable(QString::number(report.LargestText)));
        } else {
            QVERIFY2(report.LargestTree > 2 * 1024 * 1024, qPrintable(QString::number(report.LargestTree)));
        }
    }

    // A loaded workbook holds little memory per cell: a formula keeps its
    // tokens packed and its code in one block, a block of the index of
    // ranges its one reader in place, a row of the default height no height
    // of its own. Fresh memory costs more than the work of a load; the
    // memory is counted, not the time.
    void loadedCellsTakeLittleMemory()
    {
        const QString file = dir.filePath(QStringLiteral("speicher.xlsx"));
        const int rows = 20000;
        {
            // A numbers, B = B(n-1) + An, C = SUM($A$1:An).
            TWorkbook book;
            book.BeginLoad();
            for (int r = 0; r < rows; ++r) {
                book.SetCellValue(0, r, 0, TValue::FromNumber(r % 10));
                book.SetCellText(0, r, 1, r == 0 ? QStringLiteral("=A1") : QStringLiteral("=B%1+A%2").arg(r).arg(r + 1));
                book.SetCellText(0, r, 2, QStringLiteral("=SUM($A$1:A%1)").arg(r + 1));
            }
            book.EndLoad();
            SaveXlsx(book, file);
        }
        const auto heap = [] {
            const struct mallinfo2 m = mallinfo2();
            return qint64(m.uordblks + m.hblkhd);
        };
        const qint64 before = heap();
        TWorkbook back;
        LoadXlsx(back, file);
        const double perCell = double(heap() - before) / (3.0 * rows);
        QCOMPARE(back.Value(0, rows - 1, 2), TValue::FromNumber(90000));
        QCOMPARE(back.CellText(0, rows - 1, 1), QStringLiteral("=B19999+A20000"));
        QVERIFY2(perCell < 300, qPrintable(QString::number(perCell)));
    }

    // A formula the file shares between cells (as LibreOffice and other
    // programs write a filled column) moves its relative references to each
    // cell; the cells without a value are computed with those behind them.
    void sharedFormulas()
    {
        const QString file = dir.filePath(QStringLiteral("geteilt.xlsx"));
        // A1:A4 1..4; B1 =A1; B2:B4 share B1+A2 (B3 without a value); C2:C3
        // share $A$1+A2*10, its master written after a row of B.
        const QString rows = QStringLiteral(
            "'<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1</f><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" ref=\"B2:B4\" si=\"0\">B1+A2</f><v>3</v></c>"
            "<c r=\"C2\"><f t=\"shared\" ref=\"C2:C3\" si=\"1\">$A$1+A2*10</f><v>21</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/></c>"
            "<c r=\"C3\"><f t=\"shared\" si=\"1\"/><v>31</v></c></row>"
            "<row r=\"4\"><c r=\"A4\"><v>4</v></c><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>999</v></c></row>'");
        QCOMPARE(WriteZip(file, XlsxParts(QString(), rows)), QString());
        TWorkbook book;
        LoadXlsx(book, file);
        QCOMPARE(book.CellText(0, 2, 1), QStringLiteral("=B2+A3"));
        QCOMPARE(book.CellText(0, 3, 1), QStringLiteral("=B3+A4"));
        QCOMPARE(book.CellText(0, 2, 2), QStringLiteral("=$A$1+A3*10"));
        QCOMPARE(book.Value(0, 2, 1), TValue::FromNumber(6));
        QCOMPARE(book.Value(0, 3, 1), TValue::FromNumber(10)); // its stored value was behind B3's
        QCOMPARE(book.Value(0, 2, 2), TValue::FromNumber(31));
        book.SetCellText(0, 0, 0, QStringLiteral("5"));
        QCOMPARE(book.Value(0, 3, 1), TValue::FromNumber(14));
        QCOMPARE(book.Value(0, 2, 2), TValue::FromNumber(35));
    }

    // A crafted file of a few bytes that would fill the memory, or cells
    // outside a sheet's bounds, are refused at once with the reason; the
    // workbook stays as it was.
    void craftedFilesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<TParts>("parts");
        QTest::addColumn<QString>("reason");
        // The bytes inflated before the refusal, at most (-1: not counted):
        // the small parts that lead to a sheet.
        QTest::addColumn<qint64>("inflated");
        const qint64 kSmallParts = 4096;
        const QString tooMany = QStringLiteral("mehr als 2.000.000 gefüllte Zellen");
        const QString outside = QStringLiteral("reicht über 1.048.576 Zeilen oder 16.384 Spalten hinaus");
        const QString floatCell = QStringLiteral("'<table:table-cell office:value-type=\"float\" office:value=\"1\" "
                                                 "table:number-columns-repeated=\"%1\"/>'");
        QTest::newRow("ods: a cell repeated over the whole sheet")
            << QStringLiteral("bombe.ods")
            << OdsParts(QStringLiteral("'<table:table-row table:number-rows-repeated=\"1048576\">' + ")
                        + floatCell.arg(16384) + QStringLiteral(" + '</table:table-row>'"))
            << tooMany << qint64(-1);
        QTest::newRow("ods: rows beyond the sheet")
            << QStringLiteral("lang.ods")
            << OdsParts(QStringLiteral("'<table:table-row table:number-rows-repeated=\"1048570\"/>"
                                       "<table:table-row table:number-rows-repeated=\"10\">' + ")
                        + floatCell.arg(1) + QStringLiteral(" + '</table:table-row>'"))
            << outside << qint64(-1);
        QTest::newRow("xlsx: millions of cells in a small file")
            << QStringLiteral("bombe.xlsx")
            << XlsxParts(QString(), QStringLiteral("''.join('<row r=\"%d\">' % r + '<c><v>1</v></c>' * 16000 + '</row>' "
                                                   "for r in range(1, 140))"))
            << tooMany << qint64(-1);
        QTest::newRow("xlsx: a part that inflates beyond 256 MB")
            << QStringLiteral("riesig.xlsx") << XlsxParts(QString(), QStringLiteral("' ' * (257 * 1024 * 1024)"))
            << QStringLiteral("ist zu groß") << kSmallParts;
        QTest::newRow("xlsx: a cell beyond the last column")
            << QStringLiteral("breit.xlsx") << XlsxParts(QString(), QStringLiteral("'<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>'"))
            << outside << qint64(-1);
        QTest::newRow("xlsx: a row beyond the last row")
            << QStringLiteral("tief.xlsx")
            << XlsxParts(QString(), QStringLiteral("'<row r=\"1048577\"><c><v>1</v></c></row>'")) << outside << qint64(-1);
        // Blanks that inflate beyond a part's 64 MB: refused before anything
        // is inflated; parts of 45 MB each, beyond 128 MB together, before
        // the third is.
        const QString blanks = QStringLiteral("' ' * (65 * 1024 * 1024)");
        QTest::newRow("xlsx: a part of 65 MB of blanks")
            << QStringLiteral("leer.xlsx") << XlsxParts(QString(), blanks) << QStringLiteral("ist zu groß") << kSmallParts;
        QTest::newRow("ods: a content of 65 MB of blanks")
            << QStringLiteral("leer.ods") << OdsParts(blanks) << QStringLiteral("ist zu groß") << kSmallParts;
        const QString part45 = QStringLiteral("b'<%1>' + b' ' * (45 * 1024 * 1024) + b'</%1>'");
        QTest::newRow("xlsx: parts of 135 MB together")
            << QStringLiteral("teile.xlsx")
            << XlsxParts(QString(), QStringLiteral("' ' * (45 * 1024 * 1024)"))
                   + TParts{{QStringLiteral("xl/sharedStrings.xml"), part45.arg(QStringLiteral("sst"))},
                            {QStringLiteral("xl/styles.xml"), part45.arg(QStringLiteral("styleSheet"))}}
            << QStringLiteral("entpackt mehr als 128 MB") << 90 * 1024 * 1024 + kSmallParts;
        // 2 100 rows of 1 000 repeated cells: counted before one is made.
        QTest::newRow("ods: rows of repeated cells")
            << QStringLiteral("wiederholt.ods")
            << OdsParts(QStringLiteral("('<table:table-row>' + ") + floatCell.arg(1000)
                        + QStringLiteral(" + '</table:table-row>') * 2100"))
            << tooMany << qint64(-1);
    }

    void craftedFilesRefused()
    {
        QFETCH(QString, name);
        QFETCH(TParts, parts);
        QFETCH(QString, reason);
        QFETCH(qint64, inflated);
        const QString file = dir.filePath(name);
        QCOMPARE(WriteZip(file, parts), QString());
        TWorkbook book;
        Sample(book);
        QElapsedTimer timer;
        timer.start();
        TLoadReport work;
        try {
            LoadWorkbookFile(book, file, &work);
            QFAIL("loaded");
        } catch (const TWorkbookFileError& e) {
            QVERIFY2(e.Reason().contains(reason), qPrintable(e.Reason()));
        }
        // No cell was made before the refusal.
        QCOMPARE(work.CellsMade, qint64(0));
        if (inflated >= 0)
            QVERIFY2(work.BytesInflated <= inflated, qPrintable(QString::number(work.BytesInflated)));
        // The work is bounded by the counts above; the time only guards
        // against a hang (the machine may be busy).
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(book.Value(0, 3, 0), TValue::FromNumber(7.5));
    }

    // Number formats keep their escaped and quoted characters.
    void numberFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date with escaped dots") << QStringLiteral("DD\\.MM\\.YYYY") << 46370.0 << QStringLiteral("14.12.2026");
        QTest::newRow("date with a locale") << QStringLiteral("[$-407]DD\\.MM\\.YY") << 46370.0 << QStringLiteral("14.12.26");
        QTest::newRow("quoted text in a date") << QStringLiteral("\"Stand \"DD.MM.YYYY") << 46370.0
                                               << QStringLiteral("Stand 14.12.2026");
        QTest::newRow("escaped letters in a time") << QStringLiteral("hh\\h mm\\m") << 0.5 + 5.0 / 1440
                                                   << QStringLiteral("12h 05m");
        QTest::newRow("escaped letter not a code") << QStringLiteral("DD\\d") << 46370.0 << QStringLiteral("14d");
        QTest::newRow("currency") << QStringLiteral("#,##0.00\\ \"€\"") << 1234.5 << QStringLiteral("1.234,50 €");
        // Signs, brackets and blanks stand for themselves without quotes;
        // the negative section shows its own minus or brackets.
        QTest::newRow("negative section with its minus") << QStringLiteral("#,##0.00;-#,##0.00") << -1234.5
                                                         << QStringLiteral("-1.234,50");
        QTest::newRow("negative section in red with its minus") << QStringLiteral("0.00E+00;[Red]-0.00E+00")
                                                                << -0.05 << QStringLiteral("-5,00E-02");
        QTest::newRow("negative section in brackets") << QStringLiteral("#,##0;(#,##0)") << -1234.0
                                                      << QStringLiteral("(1.234)");
        QTest::newRow("general with a plain minus") << QStringLiteral("General;-General") << -2.5
                                                    << QStringLiteral("-2,5");
        QTest::newRow("currency after a plain blank") << QStringLiteral("#,##0.00 [$€-407]") << 1234.5
                                                      << QStringLiteral("1.234,50 €");
        QTest::newRow("date with plain slashes") << QStringLiteral("DD/MM/YYYY") << 46370.0
                                                 << QStringLiteral("14/12/2026");
        QTest::newRow("time with plain colons") << QStringLiteral("hh:mm") << 0.5 + 5.0 / 1440
                                                << QStringLiteral("12:05");
        // Scientific formats as Calc shows them.
        const auto scientific = [](const char* name, const char* format, double value, const char* shown) {
            QTest::newRow(name) << QString::fromLatin1(format) << value << QString::fromLatin1(shown);
        };
        scientific("scientific, small", "0.00E+00", 0.000123, "1,23E-04");
        scientific("scientific, large", "0.00E+00", 123456, "1,23E+05");
        scientific("scientific, negative", "0.00E+00", -0.000123, "-1,23E-04");
        scientific("scientific, zero", "0.00E+00", 0, "0,00E+00");
        scientific("scientific, rounded up", "0.00E+00", 9.996, "1,00E+01");
        scientific("scientific, half away from zero", "0.0E+00", 2.25, "2,3E+00");
        scientific("scientific, three-digit exponent", "0.00E+00", 1e100, "1,00E+100");
        scientific("scientific, sign only when negative", "0.00E-00", 12345, "1,23E04");
        scientific("scientific, negative exponent shown", "0.00E-00", 0.000123, "1,23E-04");
        scientific("scientific, no decimals", "0E+00", 5, "5E+00");
        scientific("scientific, zero places padded", "00.0E+0", 12345, "01,2E+4");
        scientific("engineering", "##0.0E+0", 12345, "12,3E+3");
        scientific("engineering, three digits", "##0.0E+0", 123456, "123,5E+3");
        scientific("engineering, small", "##0.0E+0", 0.000123, "123,0E-6");
        scientific("engineering, rounded up", "##0.0E+0", 999.96, "1,0E+3");
    }

    // A number in the general format in a cell too narrow for its text
    // shows the digits that fit, as Calc does: fewer decimals (rounded),
    // then scientific with fewer digits, nothing (the cell shows "###") when
    // not even that fits. Here a text fits when it has at most `fit`
    // characters.
    void generalNumbersFitTheirCell_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QString>("shown");
        const auto row = [](double value, int fit, const char* shown) {
            QTest::addRow("%.10g in %d", value, fit) << value << fit << QString::fromLatin1(shown);
        };
        row(1234567.891, 11, "1234567,891");
        row(1234567.891, 10, "1234567,89");
        row(1234567.891, 7, "1234568");
        row(1234567.891, 5, "1E+06");
        row(1234567.891, 4, "");
        row(12345678, 7, "1,2E+07");
        row(12345678, 5, "1E+07");
        row(99999.96, 6, "100000");
        row(99999.96, 5, "1E+05");
        row(3.14159265358979, 4, "3,14");
        row(3.14159265358979, 1, "3");
        row(123.456, 3, "123");
        row(123.456, 2, "");
        row(-1234.5678, 5, "-1235");
        row(-1234.5678, 4, "");
        row(0.000123456, 7, "0,00012");
        row(0.000123456, 6, "0,0001");
        row(0.000123456, 1, "0");
        row(-0.000987654, 6, "-0,001");
        row(-0.000987654, 1, "0");
        row(1.5e-10, 7, "1,5E-10");
        row(1.5e-10, 5, "2E-10");
        row(0.125, 4, "0,13");
        row(1e15, 5, "1E+15");
        row(1e15, 4, "");
    }

    void generalNumbersFitTheirCell()
    {
        QFETCH(double, value);
        QFETCH(int, fit);
        QFETCH(QString, shown);
        QCOMPARE(FitGeneralText(value, [fit](const QString& text) { return text.size() <= fit; }), shown);
    }

    // An archive of another kind (a zip of other files, an OpenDocument
    // text) is no workbook: a file says so with its name, the stored
    // content of a calculation without one.
    void otherArchivesAreNoWorkbook_data()
    {
        QTest::addColumn<TParts>("parts");
        QTest::newRow("zip of other files") << TParts{{QStringLiteral("liesmich.txt"), QStringLiteral("'Hallo'")}};
        QTest::newRow("OpenDocument text")
            << TParts{{QStringLiteral("mimetype"), QStringLiteral("'application/vnd.oasis.opendocument.text'")},
                      {QStringLiteral("content.xml"),
                       QStringLiteral("'<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">"
                                      "<office:body><office:text/></office:body></office:document-content>'")}};
    }

    void otherArchivesAreNoWorkbook()
    {
        QFETCH(TParts, parts);
        const QString file = dir.filePath(QStringLiteral("anderes.zip"));
        QCOMPARE(WriteZip(file, parts), QString());
        TWorkbook book;
        Sample(book);
        try {
            LoadWorkbookFile(book, file);
            QFAIL("loaded");
        } catch (const TWorkbookFileError& e) {
            QCOMPARE(e.Reason(), QStringLiteral("Die Datei \"anderes.zip\" ist keine Arbeitsmappe."));
        }
        QCOMPARE(book.CellText(0, 0, 0), QStringLiteral("Posten"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        TcxSpreadSheetBook stored;
        try {
            stored.LoadFromStream(f.readAll());
            QFAIL("loaded");
        } catch (const TWorkbookFileError& e) {
            QCOMPARE(e.Reason(), QStringLiteral("Der gespeicherte Inhalt ist keine Arbeitsmappe."));
        }
    }

    void numberFormats()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(FormatValue(TValue::FromNumber(value), format), shown);
        // And through a stored workbook.
        TWorkbook book;
        TCellStyle st;
        st.NumberFormat = format;
        book.SetCellValue(0, 0, 0, TValue::FromNumber(value));
        book.SetCellStyle(0, 0, 0, st);
        const QString file = dir.filePath(QStringLiteral("format.xlsx"));
        SaveXlsx(book, file);
        TWorkbook back;
        LoadXlsx(back, file);
        QCOMPARE(back.DisplayText(0, 0, 0), shown);
    }

    // A workbook of LibreOffice Calc (made from data/libreoffice.fods with
    // soffice --convert-to xlsx and ods).
    void libreOfficeWorkbook_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("fonts");
        QTest::newRow("xlsx") << Fixture("libreoffice.xlsx") << true;
        QTest::newRow("ods") << Fixture("libreoffice.ods") << false;
    }

    void libreOfficeWorkbook()
    {
        QFETCH(QString, file);
        QFETCH(bool, fonts);
        TWorkbook book;
        LoadWorkbookFile(book, file);
        QCOMPARE(book.SheetCount(), 2);
        QCOMPARE(book.Sheet(0).Caption, QStringLiteral("Daten"));
        QCOMPARE(book.Value(0, 1, 0), TValue::FromText(QStringLiteral("Miete")));
        QCOMPARE(book.Value(0, 3, 1), TValue::FromNumber(1280.75));
        QCOMPARE(book.Value(0, 4, 1), TValue::FromText(QStringLiteral("1281 Euro")));
        QCOMPARE(book.Value(0, 5, 1), TValue::FromNumber(46370));
        QCOMPARE(book.Value(1, 0, 0), TValue::FromText(QStringLiteral("hoch")));
        QCOMPARE(book.Value(1, 0, 1), TValue::FromNumber(1));
        QCOMPARE(book.CellText(0, 3, 1), QStringLiteral("=SUM(B2:B3)"));
        QCOMPARE(book.CellText(0, 4, 1), QStringLiteral("=ROUND(B4;0)&\" Euro\""));
        QCOMPARE(book.CellText(1, 0, 1), QStringLiteral("=COUNTIF(Daten!B2:B3;\">100\")"));
        QCOMPARE(book.CellStyle(0, 0, 0).Bold, fonts);
        book.SetCellText(0, 2, 1, QStringLiteral("1000"));
        QCOMPARE(book.Value(0, 3, 1), TValue::FromNumber(2200.5));
        QCOMPARE(book.Value(1, 0, 1), TValue::FromNumber(2));
    }

    // A calculation as LibreOffice writes it (data/kalkulation.ods, made from
    // data/kalkulation.fods with soffice --convert-to ods under de_DE): the
    // cells show what LibreOffice shows (its number formats: currency,
    // per cent, dates, times; logical values), the formulas are ours and
    // compute, a named range and another sheet are referred to; the
    // formulas of functions the engine does not know keep their values and
    // the load tells how many.
    void odsOfLibreOffice_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, int sheet, const char* cell, const char* shown, const char* text) {
            QTest::newRow(name) << sheet << QString::fromLatin1(cell) << QString::fromUtf8(shown) << QString::fromUtf8(text);
        };
        row("text", 0, "A2", "Miete", "Miete");
        row("currency", 0, "B2", "1.200,50 €", "1200,5");
        row("negative currency", 0, "B4", "-90,94 €", "-90,94");
        row("share", 0, "C2", "44,6 %", "=B2/$B$6");
        row("negative share", 0, "C4", "-3,4 %", "=B4/$B$6");
        row("sum", 0, "B6", "2.689,81 €", "=SUM(B2:B5)");
        row("date", 0, "B7", "14.12.2026", "14.12.2026");
        row("date by its column", 0, "E2", "31.01.2027", "31.01.2027");
        row("time", 0, "C7", "12:30", "12:30:00");
        row("logical formula", 0, "B8", "WAHR", "=TRUE()");
        row("logical value", 0, "C8", "FALSCH", "FALSCH");
        row("merged heading", 0, "A9", "Auswertung", "Auswertung");
        row("count", 0, "B10", "2", "=COUNTIF(B2:B5;\">500\")");
        row("text formula", 0, "C10", "hoch!", "=IF(B6>2000;\"hoch\";\"niedrig\")&\"!\"");
        row("own sheet named", 0, "B11", "2.700,00 €", "=ROUND(Kalkulation!B6;-2)");
        row("named range", 0, "C11", "2.689,81 €", "=SUM(Betraege)");
        row("unknown function", 0, "B12", "1376,768868", "1376,76886813143");
        row("another unknown", 0, "C12", "80,25", "80,25");
        row("other sheet", 1, "A1", "5.379,62 €", "=Kalkulation!B6*2");
        row("own sheet quoted", 1, "B1", "2.689,81 €", "='Zweite Tabelle'!A1/2");
    }

    void odsOfLibreOffice()
    {
        QFETCH(int, sheet);
        QFETCH(QString, cell);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        TWorkbook book;
        TLoadReport report;
        QVERIFY(LoadWorkbookFile(book, Fixture("kalkulation.ods"), &report));
        int row = 0, col = 0;
        QVERIFY(ParseCellRef(cell, row, col));
        QCOMPARE(book.DisplayText(sheet, row, col), shown);
        QCOMPARE(book.CellText(sheet, row, col).left(text.size()), text);
        QCOMPARE(report.ValueOnlyCells, 2);
        QCOMPARE(report.FirstValueOnlyCell, QStringLiteral("Kalkulation!B12"));
        QCOMPARE(book.Value(0, 7, 1), TValue::FromBool(true));
        QCOMPARE(book.Value(0, 7, 2), TValue::FromBool(false));
        QCOMPARE(book.Sheet(0).Merges.size(), 1);
        QVERIFY(book.Sheet(0).Merges[0] == (TRange{book.Sheet(0).Id, 8, 0, 8, 2}));
        QCOMPARE(book.UndoStack()->count(), 0);
        // The formulas live: a changed amount changes the sum, the shares
        // and the other sheet.
        QVERIFY(book.SetCellText(0, 1, 1, QStringLiteral("1000")));
        QCOMPARE(book.DisplayText(0, 5, 1), QStringLiteral("2.489,31 €"));
        QCOMPARE(book.DisplayText(0, 1, 2), QStringLiteral("40,2 %"));
        QCOMPARE(book.DisplayText(1, 0, 0), QStringLiteral("4.978,62 €"));
        QCOMPARE(book.DisplayText(0, 10, 2), QStringLiteral("2.489,31 €"));
    }

    // The .ods as LibreOffice shows it: its column widths (the amounts and
    // dates fit, as there) and the row height set by hand; a row LibreOffice
    // sizes to its content keeps the default height. The negative amounts
    // of a number style with a red negative part show red, through the model
    // as the grid paints them. All of it stays when the workbook is stored
    // (.xlsx) and read again, as a calculation is.
    void odsSizesAndRedNegatives()
    {
        TWorkbook ods;
        QVERIFY(LoadWorkbookFile(ods, Fixture("kalkulation.ods")));
        const QString stored = dir.filePath(QStringLiteral("gespeichert.xlsx"));
        SaveXlsx(ods, stored);
        TWorkbook back;
        QVERIFY(LoadWorkbookFile(back, stored));
        for (TWorkbook* book : {&ods, &back}) {
            // 2.258 cm and 2.799 cm: 85 and 106 pixels at 96 an inch.
            QCOMPARE(book->ColWidth(0, 0), 11.43);
            QCOMPARE(book->ColWidth(0, 1), 14.43);
            QCOMPARE(book->ColWidth(0, 4), 11.43);
            QCOMPARE(book->RowHeight(0, 8), 22.71);
            QCOMPARE(book->RowHeight(0, 1), book->Sheet(0).DefaultRowHeight);
            TSheetModel model(book, 0);
            QCOMPARE(model.data(model.index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("-90,94 €"));
            QCOMPARE(qvariant_cast<QBrush>(model.data(model.index(3, 1), Qt::ForegroundRole)).color(), QColor(Qt::red));
            QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("1.200,50 €"));
            QCOMPARE(qvariant_cast<QBrush>(model.data(model.index(1, 1), Qt::ForegroundRole)).color(), QColor(Qt::black));
        }
    }

    // Colours in number formats, as other programs write them: a colour
    // name or an entry of the palette, for the section of the value.
    void numberFormatColours_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("color"); // empty: none
        QTest::newRow("red negative") << "#,##0.00;[Red]\\-#,##0.00" << -1234.5 << "-1.234,50" << "#ff0000";
        QTest::newRow("positive of it") << "#,##0.00;[Red]\\-#,##0.00" << 1234.5 << "1.234,50" << "";
        QTest::newRow("as LibreOffice writes it") << "#,##0.00;[RED]\\-#,##0.00" << -1.0 << "-1,00" << "#ff0000";
        QTest::newRow("palette entry") << "[Color10]0" << 7.0 << "7" << "#008000";
        QTest::newRow("general with a red negative") << "General;[Red]\\-General" << -2.5 << "-2,5" << "#ff0000";
        QTest::newRow("general with a text") << "General\\ \"Stk.\"" << 3.0 << "3 Stk." << "";
        QTest::newRow("locale is no colour") << "[$€-407]\\ 0" << 3.0 << "€ 3" << "";
        QTest::newRow("quoted is no colour") << "\"[Red]\"0" << -3.0 << "[Red]-3" << "";
    }

    void numberFormatColours()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, color);
        QCOMPARE(FormatValue(TValue::FromNumber(value), format), shown);
        QRgb rgb = 0;
        QCOMPARE(FormatColor(TValue::FromNumber(value), format, rgb), !color.isEmpty());
        if (!color.isEmpty())
            QCOMPARE(QColor(rgb), QColor(color));
    }

    // Asked before it replaces the workbook, an import of cells that keep
    // only their value can be declined: nothing changes.
    void declinedImportKeepsWorkbook()
    {
        TWorkbook book;
        Sample(book);
        int asked = 0;
        QVERIFY(!LoadWorkbookFile(book, Fixture("kalkulation.ods"), nullptr, [&](const TLoadReport& r) {
            ++asked;
            return r.ValueOnlyCells == 0;
        }));
        QCOMPARE(asked, 1);
        QCOMPARE(book.Sheet(0).Caption, QStringLiteral("Kalkulation"));
        QCOMPARE(book.Value(0, 3, 0), TValue::FromNumber(7.5));
        // A file whose formulas are all taken over is not asked about.
        QVERIFY(LoadWorkbookFile(book, Fixture("libreoffice.ods"), nullptr, [&](const TLoadReport&) {
            ++asked;
            return false;
        }));
        QCOMPARE(asked, 1);
        QCOMPARE(book.Sheet(0).Caption, QStringLiteral("Daten"));
    }

    // Made again from their sources when soffice is installed, the fixtures
    // read the same.
    void libreOfficeFixtureIsCurrent_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("kind");
        QTest::newRow("xlsx") << QStringLiteral("libreoffice") << QStringLiteral("xlsx");
        QTest::newRow("ods") << QStringLiteral("kalkulation") << QStringLiteral("ods");
    }

    void libreOfficeFixtureIsCurrent()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, kind);
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("soffice is not installed");
        QProcess p;
        p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
                          QStringLiteral("--convert-to"), kind, QStringLiteral("--outdir"), dir.path(),
                          Fixture(qPrintable(fixture + QStringLiteral(".fods")))});
        QVERIFY(p.waitForFinished(120000));
        const QString name = fixture + QLatin1Char('.') + kind;
        TWorkbook fresh, committed;
        LoadWorkbookFile(fresh, dir.filePath(name));
        LoadWorkbookFile(committed, Fixture(qPrintable(name)));
        QCOMPARE(fresh.SheetCount(), committed.SheetCount());
        for (int s = 0; s < committed.SheetCount(); ++s)
            for (int row = 0; row < committed.ContentRowCount(s); ++row)
                for (int col = 0; col < committed.ContentColCount(s); ++col) {
                    QCOMPARE(fresh.CellText(s, row, col), committed.CellText(s, row, col));
                    QCOMPARE(fresh.DisplayText(s, row, col), committed.DisplayText(s, row, col));
                }
    }

    // A damaged file is refused with a reason and the workbook stays as it was.
    void failedLoadKeepsWorkbook_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no zip") << QByteArray("kein Archiv");
        QTest::newRow("empty") << QByteArray();
    }

    void failedLoadKeepsWorkbook()
    {
        QFETCH(QByteArray, content);
        const QString file = dir.filePath(QStringLiteral("kaputt.xlsx"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        TWorkbook book;
        Sample(book);
        const int steps = book.UndoStack()->count();
        try {
            LoadXlsx(book, file);
            QFAIL("loaded");
        } catch (const TWorkbookFileError& e) {
            QVERIFY(e.Reason().contains(QStringLiteral("kaputt.xlsx")));
        }
        QCOMPARE(book.SheetCount(), 2);
        QCOMPARE(book.Value(0, 3, 0), TValue::FromNumber(7.5));
        QCOMPARE(book.UndoStack()->count(), steps);
    }

    // A truncated workbook (a part cut off midway) is refused as well.
    void truncatedPartKeepsWorkbook()
    {
        TWorkbook book;
        Sample(book);
        const QString file = dir.filePath(QStringLiteral("ganz.xlsx"));
        SaveXlsx(book, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        f.close();
        const QString cut = dir.filePath(QStringLiteral("halb.xlsx"));
        QFile g(cut);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(all.left(all.size() / 2));
        g.close();
        TWorkbook target;
        target.SetCellText(0, 0, 0, QStringLiteral("bleibt"));
        QVERIFY_THROWS_EXCEPTION(TWorkbookFileError, LoadXlsx(target, cut));
        QCOMPARE(target.CellText(0, 0, 0), QStringLiteral("bleibt"));
    }

    // What the file format cannot hold fails the save with a German reason
    // that names the place; no file is left.
    void failedSave_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("sheet caption") << QStringLiteral("Ungültig[1]") << QStringLiteral("1")
                                       << QStringLiteral("Die Tabellenbezeichnung \"Ungültig[1]\" enthält eines der "
                                                         "Zeichen [ ] : * ? / \\.");
        QTest::newRow("long caption") << QString(40, QLatin1Char('x')) << QStringLiteral("1")
                                      << QStringLiteral("Die Tabellenbezeichnung \"%1\" ist länger als 31 Zeichen.")
                                             .arg(QString(40, QLatin1Char('x')));
        QTest::newRow("long text") << QStringLiteral("Tabelle1") << QString(40000, QLatin1Char('a'))
                                   << QStringLiteral("Der Text der Zelle Tabelle1!B3 ist länger als 32.767 Zeichen.");
    }

    void failedSave()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        TWorkbook book;
        book.RenameSheet(0, caption);
        book.SetCellText(0, 2, 1, text);
        const QString file = dir.filePath(QStringLiteral("nicht.xlsx"));
        try {
            SaveXlsx(book, file);
            QFAIL("saved");
        } catch (const TWorkbookFileError& e) {
            QCOMPARE(e.Reason(), reason);
            QCOMPARE(e.Format().contains(QStringLiteral("%s")), true);
        }
        QVERIFY(!QFile::exists(file));
    }

    // A value in the sheet's last cell (XFD1048576) loads; the grid ends
    // there, and nothing beyond it can be written.
    void lastCellOfTheSheet()
    {
        const QString file = dir.filePath(QStringLiteral("ende.xlsx"));
        QCOMPARE(WriteZip(file, XlsxParts(QString(), QStringLiteral("'<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>'"))),
                 QString());
        TWorkbook book;
        LoadXlsx(book, file);
        QCOMPARE(book.Value(0, kMaxRows - 1, kMaxCols - 1), TValue::FromNumber(7));
        TSheetModel model(&book, 0);
        QCOMPARE(model.rowCount(), kMaxRows);
        QCOMPARE(model.columnCount(), kMaxCols);
        QCOMPARE(model.headerData(kMaxCols - 1, Qt::Horizontal).toString(), QStringLiteral("XFD"));
        const int steps = book.UndoStack()->count();
        for (const QPoint& beyond : {QPoint(kMaxCols, 0), QPoint(0, kMaxRows), QPoint(kMaxCols + 19, kMaxRows + 19)}) {
            QString error;
            QVERIFY(!book.SetCellText(0, beyond.y(), beyond.x(), QStringLiteral("8"), true, &error));
            QCOMPARE(error, QStringLiteral("outside"));
            QVERIFY(!book.SetCellFormula(0, beyond.y(), beyond.x(), QStringLiteral("1+1"), TDialect::File, TValue()));
            book.SetCellValue(0, beyond.y(), beyond.x(), TValue::FromNumber(8));
        }
        QCOMPARE(book.UndoStack()->count(), steps);
        QCOMPARE(book.Sheet(0).Cells.size(), 1);
        // The last cell itself is written, saved and cleared.
        QVERIFY(book.SetCellText(0, kMaxRows - 1, kMaxCols - 1, QStringLiteral("9")));
        SaveXlsx(book, file);
        TWorkbook back;
        LoadXlsx(back, file);
        QCOMPARE(back.Value(0, kMaxRows - 1, kMaxCols - 1), TValue::FromNumber(9));
        back.ClearCells(0, TRange{back.Sheet(0).Id, kMaxRows - 1, kMaxCols - 1, kMaxRows - 1, kMaxCols - 1}, true);
        QVERIFY(back.Sheet(0).Cells.isEmpty());
    }

    void model()
    {
        TWorkbook book;
        Sample(book);
        TSheetModel model(&book, 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral("7,50"));
        QCOMPARE(model.data(model.index(3, 0), Qt::EditRole).toString(), QStringLiteral("=SUM(Werte)*2"));
        QVERIFY(model.data(model.index(3, 0), Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model.headerData(27, Qt::Horizontal).toString(), QStringLiteral("AB"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("2,5")));
        QVERIFY(changed.count() > 0);
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral("9,50"));
        QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("=SUM(")));
        QVERIFY(!model.LastError().isEmpty());
        QCOMPARE(model.data(model.index(1, 0), Qt::EditRole).toString(), QStringLiteral("2,5"));
        QVERIFY(book.SetCellText(0, 150, 30, QStringLiteral("x")));
        QVERIFY(model.rowCount() > 150);
        QVERIFY(model.columnCount() > 30);
        book.SetProtected(true);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }
};

KC_TEST_MAIN(TestWorkbookFile)
#include "tst_workbookfile.moc"
